// A fixture that starts the engine the way Halvorn's entry does (headless unless a test asks
// for a window), optionally with the game's assets and levels, and drives frames, input and
// the game's own events by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"
#include "engine/world/Object.h"
#include "tests/support/LogCapture.h"

namespace gametest {

// Counts the events of the given types that reach it, and notes their order.
class Listener : public qx::Object {
 public:
  explicit Listener(const std::vector<std::string>& types);
  int eventHandler(const qx::Event* p_e) override;
  int count(const std::string& type) const;

  std::vector<std::string> heard;
};

struct Start {
  bool assets = true;  // load the game's sprites, music and sounds
  bool levels = true;  // start the level manager
  bool window = false;
  std::string config = "";  // more configuration entries, "key:value," each
};

class GameHarness : public ::testing::Test {
 protected:
  void start(Start setup = Start());
  void TearDown() override;

  // One frame of the game loop, made of the loop's own turns: the step, then the frame's turns
  // (the last frame shown, input, movement and deletions, drawing, the network), then path
  // searching with the time a frame without other work leaves it. Input comes only from the
  // window, if any; key() and mouse() hand events in directly.
  void frame();
  void frames(int n);
  // Only the step event of a frame: nothing moves and nothing marked goes.
  void step();
  void steps(int n);

  void key(qx::Keyboard::Key key, qx::EventKeyboardAction action);
  void mouse(qx::EventMouseAction action, qx::Mouse::Button button, qx::Vector where);
  void moveMouse(qx::Vector where) { mouse(qx::MOVED, qx::Mouse::UNDEFINED_MOUSE_BUTTON, where); }
  // Raises one of the game's events (or any event without data) through the world.
  void raise(const std::string& type);
  // Deletes the object in the next deletion pass and runs that pass.
  void remove(qx::Object* p_o);

  // Active objects of the type, and all of them, inactive ones included.
  int count(const std::string& type) const;
  int countAll(const std::string& type) const;
  // The first active object of the type, or null.
  qx::Object* first(const std::string& type) const;
  template <typename T>
  T* only(const std::string& type) const {
    return dynamic_cast<T*>(first(type));
  }

  // The label of the object's sprite, or "" without one.
  static std::string spriteOf(const qx::Object* p_o);
  bool soundPlaying(const std::string& label) const;
  bool musicPlaying(const std::string& label) const;
  // The log's lines written since the last call (or since start-up).
  std::vector<std::string> newLines();

  qxtest::LogCapture m_log{false};

 private:
  std::unique_ptr<qxtest::TempDir> m_config_dir;
  size_t m_lines_seen = 0;
  int m_step_count = 0;
};

}  // namespace gametest
