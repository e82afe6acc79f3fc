// The real input path: keys and mouse sent to a real window with xdotool, and the window
// closed the way a window manager asks it to close.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderWindow.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"
#include "engine/events/HeldInput.h"
#include "engine/events/InputManager.h"
#include "tests/support/InputListener.h"
#include "tests/support/display.h"
#include "tests/support/poll.h"
#include "tests/support/x11.h"

using qx::Vector;

namespace {

using Listener = qxtest::InputListener;
using Seen = qxtest::InputListener::Seen;

class RealWindow : public testing::Test {
 protected:
  void SetUp() override {
    // 640 x 480 pixels, 40 x 20 cells of 16 x 24 pixels
    ASSERT_EQ(qxtest::startDisplay("window_horizontal_pixels:640,window_vertical_pixels:480,"
                                   "window_horizontal_chars:40,window_vertical_chars:20,"),
              0);
    ASSERT_EQ(qx::InputManager::getInstance().startUp(), 0);
    window_id = qx::DisplayManager::getInstance().getWindow()->getSystemHandle();
    ASSERT_TRUE(xdotool("windowfocus --sync " + std::to_string(window_id)));
    // Whatever the window's start left to read is read before a test listens, and the window
    // has the keyboard.
    Listener starting;
    ASSERT_NO_FATAL_FAILURE(sendAndSettle(starting, ""));
  }

  // False when xdotool failed.
  static bool xdotool(const std::string& arguments) {
    std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  // Runs input frames until `done` holds, for up to ten seconds.
  static bool framesUntil(const std::function<bool()>& done) {
    return qxtest::waitUntil(
        [&] {
          qx::InputManager::getInstance().getInput();
          return done();
        },
        10, 20);
  }
  // Sends `actions` and then a key of the fixture's own (F5) in one xdotool command, which the
  // X server carries out in order, and runs input frames until that key's release arrives: by
  // then all that the actions gave has arrived too, and the frames that came after them ran.
  static void sendAndSettle(const Listener& listener, const std::string& actions) {
    const int before = listener.count(true, SETTLE_KEY, qx::KEY_RELEASED);
    ASSERT_TRUE(xdotool(actions + " key F5"));
    ASSERT_TRUE(
        framesUntil([&] { return listener.count(true, SETTLE_KEY, qx::KEY_RELEASED) > before; }));
  }
  static const qx::Keyboard::Key SETTLE_KEY = qx::Keyboard::F5;

  // The mouse events seen from index `from` on.
  static int mouseEventsFrom(const Listener& listener, size_t from) {
    int n = 0;
    for (size_t i = from; i < listener.seen.size(); i++) n += !listener.seen[i].keyboard;
    return n;
  }

  unsigned long window_id = 0;
};

}  // namespace

TEST_F(RealWindow, KeysPressedHeldAndReleased) {
  Listener listener;
  ASSERT_TRUE(xdotool("mousemove --window " + std::to_string(window_id) + " 100 100"));
  ASSERT_TRUE(xdotool("keydown a"));
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(true, qx::Keyboard::A, qx::KEY_DOWN) >= 3; }));
  ASSERT_NO_FATAL_FAILURE(sendAndSettle(listener, "keyup a"));
  EXPECT_EQ(listener.count(true, qx::Keyboard::A, qx::KEY_PRESSED), 1);  // no key repeat
  EXPECT_EQ(listener.count(true, qx::Keyboard::A, qx::KEY_RELEASED), 1);
  auto last_a = std::find_if(listener.seen.rbegin(), listener.seen.rend(),
                             [](const Seen& s) { return s.keyboard && s.code == qx::Keyboard::A; });
  ASSERT_NE(last_a, listener.seen.rend());
  EXPECT_EQ(last_a->action, qx::KEY_RELEASED);

  listener.seen.clear();
  ASSERT_TRUE(xdotool("key minus KP_Subtract F12"));
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(true, qx::Keyboard::F12, qx::KEY_RELEASED) == 1; }));
  EXPECT_EQ(listener.count(true, qx::Keyboard::HYPHEN, qx::KEY_PRESSED), 1);  // the main minus
  EXPECT_EQ(listener.count(true, qx::Keyboard::MINUS, qx::KEY_PRESSED), 1);  // the keypad's
  EXPECT_EQ(listener.count(true, qx::Keyboard::F12, qx::KEY_PRESSED), 1);

  // F12 is not in the held-key list: held together with A, pressed after it, A is reported
  // held in frame after frame and F12 never is.
  listener.seen.clear();
  ASSERT_TRUE(xdotool("keydown F12 keydown a"));
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(true, qx::Keyboard::A, qx::KEY_DOWN) >= 3; }));
  ASSERT_NO_FATAL_FAILURE(sendAndSettle(listener, "keyup a keyup F12"));
  EXPECT_EQ(listener.count(true, qx::Keyboard::F12, qx::KEY_PRESSED), 1);
  EXPECT_EQ(listener.count(true, qx::Keyboard::F12, qx::KEY_DOWN), 0);
}

TEST_F(RealWindow, MouseMovesClicksAndHeldButtons) {
  Listener listener;
  // To the middle of cell (10, 5).
  ASSERT_TRUE(xdotool("mousemove --window " + std::to_string(window_id) + " 168 132"));
  ASSERT_TRUE(framesUntil([&] {
    return !listener.seen.empty() && listener.seen.back().action == qx::MOVED &&
           listener.seen.back().where == Vector(10.5f, 5.5f);
  })) << (listener.seen.empty() ? std::string("nothing") : listener.seen.back().where.toString());
  listener.seen.clear();
  ASSERT_TRUE(xdotool("mousedown 1"));
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(false, qx::Mouse::LEFT, qx::PRESSED) >= 2; }));
  ASSERT_NO_FATAL_FAILURE(sendAndSettle(listener, "mouseup 1"));
  EXPECT_EQ(listener.count(false, qx::Mouse::LEFT, qx::CLICKED), 1);
  ASSERT_FALSE(listener.seen.empty());
  EXPECT_EQ(listener.seen.front().action, qx::CLICKED);
  EXPECT_EQ(listener.seen.front().where, Vector(10.5f, 5.5f));
  // Releasing gives nothing, in the frames after it either.
  size_t after_release = listener.seen.size();
  ASSERT_NO_FATAL_FAILURE(sendAndSettle(listener, ""));
  EXPECT_EQ(mouseEventsFrom(listener, after_release), 0);

  listener.seen.clear();
  ASSERT_TRUE(xdotool("click 3"));
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(false, qx::Mouse::RIGHT, qx::CLICKED) == 1; }));

  // outside the window: still delivered, in cells beyond the grid
  listener.seen.clear();
  ASSERT_TRUE(xdotool("mousemove --window " + std::to_string(window_id) + " -- -32 528"));
  ASSERT_TRUE(xdotool("mousedown 1"));
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(false, qx::Mouse::LEFT, qx::PRESSED) >= 1; }));
  ASSERT_TRUE(xdotool("mouseup 1"));
  for (const Seen& s : listener.seen) {
    if (s.action == qx::PRESSED) {
      EXPECT_EQ(s.where, Vector(-2, 22)) << s.where.toString();
    }
  }
}

TEST_F(RealWindow, ClosingTheWindowEndsTheGameAndSkipsHeldKeys) {
  Listener listener;
  ASSERT_TRUE(xdotool("mousemove --window " + std::to_string(window_id) + " 50 50"));
  ASSERT_TRUE(xdotool("keydown b"));
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(true, qx::Keyboard::B, qx::KEY_DOWN) >= 1; }));

  ASSERT_TRUE(qxtest::requestWindowClose(window_id));

  qx::GameManager& game = qx::GameManager::getInstance();
  ASSERT_TRUE(framesUntil([&] { return game.getGameOver(); }));
  int held_before = listener.count(true, qx::Keyboard::B, qx::KEY_DOWN);
  ASSERT_TRUE(xdotool("keyup b"));
  // The frame that saw the close delivered no held key after it.
  EXPECT_EQ(listener.seen.back().action, qx::KEY_DOWN);
  EXPECT_EQ(held_before, listener.count(true, qx::Keyboard::B, qx::KEY_DOWN));
}

// The engine reads the whole keyboard and the pointer once a frame instead of asking SFML key by
// key; both must say the same of every key, held or not, and of the buttons and the pointer.
TEST_F(RealWindow, OneReadingOfTheKeyboardAgreesWithSfmlKeyByKey) {
  // X key names across the kinds of keys the engine knows, with what SFML calls them.
  const std::vector<std::pair<std::string, sf::Keyboard::Key>> held = {
      {"q", sf::Keyboard::Q},           {"7", sf::Keyboard::Num7},
      {"F3", sf::Keyboard::F3},         {"Left", sf::Keyboard::Left},
      {"KP_Add", sf::Keyboard::Add},    {"KP_Multiply", sf::Keyboard::Multiply},
      {"grave", sf::Keyboard::Tilde},   {"apostrophe", sf::Keyboard::Quote},
      {"bracketleft", sf::Keyboard::LBracket}, {"Shift_R", sf::Keyboard::RShift},
      {"Control_L", sf::Keyboard::LControl},   {"Return", sf::Keyboard::Enter},
      {"BackSpace", sf::Keyboard::Backspace},  {"Pause", sf::Keyboard::Pause},
  };
  auto agree = [&](const qx::HeldInput& reading, bool down) {
    for (int k = 0; k < sf::Keyboard::KeyCount; k++) {
      const auto key = static_cast<sf::Keyboard::Key>(k);
      EXPECT_EQ(reading.keyDown(key), sf::Keyboard::isKeyPressed(key)) << qx::keyDescription(k);
    }
    for (const auto& [name, key] : held) EXPECT_EQ(reading.keyDown(key), down) << name;
  };
  std::string down, up;
  for (const auto& [name, key] : held) {
    down += " keydown " + name;
    up += " keyup " + name;
  }
  ASSERT_TRUE(xdotool("mousemove --window " + std::to_string(window_id) + " 168 132" + down +
                      " mousedown 3"));
  // The button goes down last: once it reads down, so are the keys.
  qx::HeldInput reading;
  ASSERT_TRUE(qxtest::waitUntil(
      [&] { return reading.read(window_id) && reading.buttonDown(sf::Mouse::Right); }, 10, 20));
  agree(reading, true);
  EXPECT_TRUE(reading.buttonDown(sf::Mouse::Right));
  EXPECT_FALSE(reading.buttonDown(sf::Mouse::Left));
  const sf::Vector2i pointer = sf::Mouse::getPosition(*qx::DisplayManager::getInstance().getWindow());
  EXPECT_EQ(reading.pointerX(), pointer.x);
  EXPECT_EQ(reading.pointerY(), pointer.y);
  EXPECT_EQ(pointer, sf::Vector2i(168, 132));

  ASSERT_TRUE(xdotool(up + " mouseup 3"));
  ASSERT_TRUE(qxtest::waitUntil(
      [&] { return reading.read(window_id) && !reading.buttonDown(sf::Mouse::Right); }, 10, 20));
  agree(reading, false);
}
