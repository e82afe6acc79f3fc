// The real input path: keys and mouse sent to a real window with xdotool, and the window
// closed the way a window manager asks it to close.
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderWindow.hpp>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/core/GameManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"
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
    xdotool("windowfocus --sync " + std::to_string(window_id));
    frames(5);
  }

  static void xdotool(const std::string& arguments) {
    std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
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
  static void frames(int n) {
    for (int i = 0; i < n; i++) {
      qx::InputManager::getInstance().getInput();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  unsigned long window_id = 0;
};

}  // namespace

TEST_F(RealWindow, KeysPressedHeldAndReleased) {
  Listener listener;
  xdotool("mousemove --window " + std::to_string(window_id) + " 100 100");
  xdotool("keydown a");
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(true, qx::Keyboard::A, qx::KEY_DOWN) >= 3; }));
  xdotool("keyup a");
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(true, qx::Keyboard::A, qx::KEY_RELEASED) == 1; }));
  frames(3);
  EXPECT_EQ(listener.count(true, qx::Keyboard::A, qx::KEY_PRESSED), 1);  // no key repeat
  EXPECT_EQ(listener.count(true, qx::Keyboard::A, qx::KEY_RELEASED), 1);
  EXPECT_EQ(listener.seen.back().action, qx::KEY_RELEASED);

  listener.seen.clear();
  xdotool("key minus KP_Subtract F12");
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(true, qx::Keyboard::F12, qx::KEY_RELEASED) == 1; }));
  EXPECT_EQ(listener.count(true, qx::Keyboard::UNDEFINED_KEY, qx::KEY_PRESSED),
            1);                                                              // the main minus
  EXPECT_EQ(listener.count(true, qx::Keyboard::MINUS, qx::KEY_PRESSED), 1);  // the keypad's
  EXPECT_EQ(listener.count(true, qx::Keyboard::F12, qx::KEY_PRESSED), 1);

  listener.seen.clear();
  xdotool("keydown F12");
  frames(5);
  xdotool("keyup F12");
  frames(3);
  EXPECT_EQ(listener.count(true, qx::Keyboard::F12, qx::KEY_DOWN), 0);  // not in the held-key list
}

TEST_F(RealWindow, MouseMovesClicksAndHeldButtons) {
  Listener listener;
  xdotool("mousemove --window " + std::to_string(window_id) + " 168 132");  // cell (10.5, 5.5)
  ASSERT_TRUE(framesUntil([&] {
    return !listener.seen.empty() && listener.seen.back().action == qx::MOVED &&
           listener.seen.back().where == Vector(10.5f, 5.5f);
  })) << (listener.seen.empty() ? std::string("nothing") : listener.seen.back().where.toString());
  listener.seen.clear();
  xdotool("mousedown 1");
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(false, qx::Mouse::LEFT, qx::PRESSED) >= 2; }));
  xdotool("mouseup 1");
  frames(3);
  EXPECT_EQ(listener.count(false, qx::Mouse::LEFT, qx::CLICKED), 1);
  ASSERT_FALSE(listener.seen.empty());
  EXPECT_EQ(listener.seen.front().action, qx::CLICKED);
  EXPECT_EQ(listener.seen.front().where, Vector(10.5f, 5.5f));
  size_t after_release = listener.seen.size();
  frames(3);
  EXPECT_EQ(listener.seen.size(), after_release);  // releasing gives nothing

  listener.seen.clear();
  xdotool("click 3");
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(false, qx::Mouse::RIGHT, qx::CLICKED) == 1; }));

  // outside the window: still delivered, in cells beyond the grid
  listener.seen.clear();
  xdotool("mousemove --window " + std::to_string(window_id) + " -- -32 528");
  xdotool("mousedown 1");
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(false, qx::Mouse::LEFT, qx::PRESSED) >= 1; }));
  xdotool("mouseup 1");
  for (const Seen& s : listener.seen) {
    if (s.action == qx::PRESSED) {
      EXPECT_EQ(s.where, Vector(-2, 22)) << s.where.toString();
    }
  }
}

TEST_F(RealWindow, ClosingTheWindowEndsTheGameAndSkipsHeldKeys) {
  Listener listener;
  xdotool("mousemove --window " + std::to_string(window_id) + " 50 50");
  xdotool("keydown b");
  ASSERT_TRUE(
      framesUntil([&] { return listener.count(true, qx::Keyboard::B, qx::KEY_DOWN) >= 1; }));

  ASSERT_TRUE(qxtest::requestWindowClose(window_id));

  qx::GameManager& game = qx::GameManager::getInstance();
  ASSERT_TRUE(framesUntil([&] { return game.getGameOver(); }));
  int held_before = listener.count(true, qx::Keyboard::B, qx::KEY_DOWN);
  xdotool("keyup b");
  // The frame that saw the close delivered no held key after it.
  EXPECT_EQ(listener.seen.back().action, qx::KEY_DOWN);
  EXPECT_EQ(held_before, listener.count(true, qx::Keyboard::B, qx::KEY_DOWN));
}
