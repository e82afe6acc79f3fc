// The autopilot in the real program: on the start screen a quiet spell starts a demo that a key
// press ends. (A whole `--demo` game, played with nothing but mouse moves and left clicks to the
// program's end, is checked on the served demo in watch_test.cpp, which plays one anyway.)
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/poll.h"

using namespace qxtest;

TEST(Demo, TheStartScreenPlaysADemoAfterAQuietSpellAndAKeyBringsItBack) {
  RunDir run;
  Program program(run, Launch().withConfig("frame_time:10,\n").withArgs({"--idle-steps", "200"}));
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_FALSE(logHas(program, "DemoDirector: the autopilot plays"));

  // Quiet: the demo starts, with its banner in the top row and level 1's walls.
  ASSERT_TRUE(program.waitForLine("DemoDirector: the autopilot plays a game", 60));
  EXPECT_TRUE(waitUntil(
      [&] {
        WindowShot shot = program.shot();
        return level1WallsShown(shot) && count(shot, cells(28, 0, 24, 1), YELLOW) > 100;
      },
      30));
  ASSERT_TRUE(waitUntil([&] { return logHas(program, "Autopilot: launching"); }, 30));

  // Any key: straight back to the start screen, the game's pieces gone, no game-over picture.
  ASSERT_TRUE(program.key("space"));
  ASSERT_TRUE(program.waitForLine("DemoDirector: the demo ends; back to the start screen", 30));
  ASSERT_TRUE(waitUntil([&] { return startScreenShown(program.shot()); }, 30));
  WindowShot back = program.shot();
  EXPECT_EQ(count(back, cells(35, 19, 10, 3), CYAN), 0);   // no silo
  EXPECT_EQ(count(back, cells(0, 21, 27, 3), GREEN), 0);   // no heads-up views
  EXPECT_EQ(count(back, cells(28, 0, 24, 1), YELLOW), 0);  // no banner
  EXPECT_FALSE(logHas(program, "Laser Blast"));
  // The start screen's own keys still work: Q ends the program.
  ASSERT_TRUE(program.key("q"));
  EXPECT_EQ(program.waitForExit(30), 0);
}
