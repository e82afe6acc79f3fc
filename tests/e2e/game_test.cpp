// Halvorn played like a player plays it: keys and the mouse through xdotool, what the window
// shows read back as pixels, and the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/poll.h"

using namespace qxtest;  // the harness and the screen's vocabulary: cells, colours, layouts

TEST(Game, TheStartScreenFollowsTheSplashAndPStartsLevelOne) {
  RunDir run;
  Program program(run);
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_TRUE(startLevel1(program));

  WindowShot shot = program.shot();
  EXPECT_EQ(count(shot, WINDOW, YELLOW), 0);                 // the start screen is gone
  EXPECT_GT(count(shot, cells(35, 19, 10, 3), CYAN), 100);   // the silo, bottom centre
  EXPECT_GT(count(shot, cells(37, 1, 6, 4), RED), 100);      // the target at (40, 3)
  EXPECT_GT(count(shot, cells(0, 21, 27, 3), GREEN), 500);   // "Missiles Left 20"
  EXPECT_GT(count(shot, cells(55, 21, 25, 3), GREEN), 500);  // "Time Left 55"
  EXPECT_EQ(count(shot, PLAY_AREA, GREEN), 0);               // no missile yet

  // The red reticle follows the pointer.
  ASSERT_TRUE(pointAtCell(program, 60.5, 17.5));
  EXPECT_TRUE(waitUntil([&] { return count(program.shot(), cells(59, 16, 3, 3), RED) > 10; }, 20));
  ASSERT_TRUE(pointAtCell(program, 10.5, 6.5));
  EXPECT_TRUE(waitUntil(
      [&] {
        WindowShot now = program.shot();
        return count(now, cells(9, 5, 3, 3), RED) > 10 && count(now, cells(59, 16, 3, 3), RED) == 0;
      },
      20));
}

TEST(Game, AMissileFiredAtAWallExplodesThereAndTheSiloCanFireAgain) {
  RunDir run;
  // Slower frames keep the eight-frame explosion on screen long enough to be seen.
  Program program(run, Launch().withConfig("frame_time:60,\n"));
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_TRUE(startLevel1(program));

  // Up and to the right of the silo: straight into the right-hand wall.
  ASSERT_TRUE(pointAtCell(program, 50, 6));
  ASSERT_TRUE(program.click());
  ASSERT_TRUE(waitUntil([&] { return missileInFlight(program); }, 20, 10));

  // The yellow explosion just below the wall, where the missile died.
  const PixelRect below_wall = cells(36, 13, 20, 7);
  EXPECT_TRUE(
      waitUntil([&] { return count(program.shot(below_wall), below_wall, YELLOW) > 50; }, 20, 10));
  EXPECT_TRUE(waitUntil(
      [&] {
        WindowShot now = program.shot();
        return !missileInFlight(program) && count(now, below_wall, YELLOW) == 0;
      },
      20));
  EXPECT_TRUE(level1WallsShown(program.shot()));  // the wall took no damage

  // The silo heard of the missile's end: it fires again.
  ASSERT_TRUE(program.click());
  EXPECT_TRUE(waitUntil([&] { return missileInFlight(program); }, 20, 10));
}

// Q ends the program on the start screen and during play.
class QuitWithQ : public testing::TestWithParam<bool> {};

TEST_P(QuitWithQ, EndsTheProgramCleanly) {
  const bool during_play = GetParam();
  RunDir run;
  Program program(run);
  ASSERT_TRUE(reachStartScreen(program));
  if (during_play) {
    ASSERT_TRUE(startLevel1(program));
  }

  ASSERT_TRUE(program.key("q"));
  EXPECT_EQ(program.waitForExit(30), 0);
  std::vector<std::string> lines = program.logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "** Game engine stopped **");
}

INSTANTIATE_TEST_SUITE_P(Game, QuitWithQ, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "DuringPlay" : "OnTheStartScreen";
                         });

TEST(Game, TimeRunsOutTheLaserEndsTheGameAndANewGameBeginsAtLevelOne) {
  RunDir run;
  // Short frames: the target's 1815 frames pass in seconds.
  Program program(run, Launch().withConfig("frame_time:4,\n"));
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_TRUE(startLevel1(program));

  // The flash after the blast: the background turns white for a few frames at a time. A
  // corner where level 1 draws nothing is read, small enough to read every few milliseconds.
  const PixelRect corner = cells(0, 0, 8, 2);
  const long corner_size = static_cast<long>(corner.width) * corner.height;
  EXPECT_TRUE(waitUntil(
      [&] { return count(program.shot(corner), corner, WHITE) > corner_size * 9 / 10; }, 90, 2));
  EXPECT_TRUE(program.waitForLine("Laser blast collided with silo!"));
  EXPECT_TRUE(program.waitForLine("Laser Blast collided with something"));

  // The red game-over picture, on black again once the flashes are over.
  const PixelRect middle = cells(10, 5, 60, 14);
  EXPECT_TRUE(waitUntil(
      [&] {
        WindowShot now = program.shot(WINDOW);
        return count(now, middle, RED) > 3000 && count(now, corner, BLACK) == corner_size;
      },
      30, 10));

  // Then the start screen again, and P plays level 1 anew.
  ASSERT_TRUE(waitUntil([&] { return startScreenShown(program.shot()); }, 30));
  EXPECT_EQ(count(program.shot(), PLAY_AREA, CYAN), 0);  // the silo went with the lost game
  ASSERT_TRUE(startLevel1(program));
  EXPECT_GT(count(program.shot(), cells(37, 1, 6, 4), RED), 100);  // a new target

  ASSERT_TRUE(program.key("q"));
  EXPECT_EQ(program.waitForExit(30), 0);
}

TEST(Game, AMissileSteeredThroughTheGapClearsLevelOneAndLevelTwoFollows) {
  RunDir run;
  Program program(run, Launch().withConfig("frame_time:50,\n"));
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_TRUE(startLevel1(program));
  ASSERT_TRUE(steerThroughTheGapAtTheTarget(program));

  // The green level-clear picture in the middle, then level 2's walls.
  EXPECT_TRUE(waitUntil([&] { return levelClearShown(program.shot()); }, 30, 10));
  EXPECT_TRUE(waitUntil(
      [&] {
        WindowShot now = program.shot();
        return level2WallsShown(now) && !levelClearShown(now);
      },
      30));
  EXPECT_GT(count(program.shot(), cells(0, 0, 6, 4), RED), 100);  // level 2's target at (3, 2)

  ASSERT_TRUE(program.key("q"));
  EXPECT_EQ(program.waitForExit(30), 0);
}

TEST(Game, WithoutADisplayItSaysSoOnceAndExits) {
  // No X server listens on display 4321 here.
  ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X4321"));
  RunDir run;
  Program program(run, Launch().withDisplay(":4321"));
  EXPECT_EQ(program.waitForExit(30), 1);
  EXPECT_EQ(program.standardError(),
            "halvorn: no display found; the game needs a window to play in.\n");
  std::vector<std::string> lines = program.logLines();
  auto has = [&](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  };
  EXPECT_TRUE(has("DisplayManager::startUp(): Unable to allocate window!"));
  EXPECT_TRUE(has("Error starting the game manager"));
  EXPECT_FALSE(has("Welcome to Halvorn. A game by Quenn and Tarv"));  // the game never began
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "** Game engine stopped **");
}

// An engine that cannot start does not leave the game running blind: one line on standard
// error says what failed, and the program ends with a failure status.
TEST(Game, WhenTheEngineCannotStartItSaysWhatFailedAndExits) {
  {
    RunDir run;
    Program program(run, Launch().withConfig("font_file:missing-font.ttf,\n"));
    EXPECT_EQ(program.waitForExit(30), 1);
    // The window library may have its own say first.
    std::string errors = program.standardError();
    const std::string why =
        "halvorn: the engine could not start: the font file 'missing-font.ttf' could not be "
        "loaded.\n";
    ASSERT_GE(errors.size(), why.size());
    EXPECT_EQ(errors.substr(errors.size() - why.size()), why);
    EXPECT_LT(std::count(errors.begin(), errors.end(), '\n'), 5) << errors;
    std::vector<std::string> lines = program.logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "** Game engine stopped **");
  }
  {
    // The log's folder does not exist: its complaints go to standard error, a few lines, and
    // the last says why the game does not run.
    RunDir run;
    Program program(run, Launch().withConfig("logfile:no-such-folder/quorvex.log,\n")
                             .withLog("no-such-folder/quorvex.log"));
    EXPECT_EQ(program.waitForExit(30), 1);
    std::string errors = program.standardError();
    EXPECT_LT(std::count(errors.begin(), errors.end(), '\n'), 10) << errors;
    EXPECT_NE(errors.find("halvorn: the engine could not start: the log file "
                          "'no-such-folder/quorvex.log' could not be opened.\n"),
              std::string::npos)
        << errors;
  }
}

// Killed by a signal it did not expect, the program leaves the lines it wrote in its log.
TEST(Game, ACrashLeavesTheLogWrittenSoFar) {
  RunDir run;
  Program program(run);
  ASSERT_TRUE(program.waitForLine("Welcome to Halvorn. A game by Quenn and Tarv"));
  ASSERT_TRUE(program.signal(SIGSEGV));
  // Ended by the signal, or by a sanitizer's report of it.
  int status = program.waitForExit(30);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);
  std::vector<std::string> lines = program.logLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "** Game engine started **"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Welcome to Halvorn. A game by Quenn and Tarv"),
            lines.end());
}
