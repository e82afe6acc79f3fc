// Best times as a player meets them: level 1 cleared in two runs of the program sharing one
// data folder, the time and NEW BEST on the level-clear screen, the file kept between runs, and
// the best whole game on the start screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/LogCapture.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {

// The level-clear picture's row under its big letters: the time, then "NEW BEST" in yellow.
const PixelRect TIME_ROW = cells(18, 15, 45, 1);
// The start picture's row above its bottom frame: the best whole game, in white.
const PixelRect BEST_GAME_ROW = cells(8, 18, 64, 2);

std::string readText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Clear {
  int steps = 0;
  int missiles = 0;
  bool new_best_shown = false;
};

// From the start screen: level 1 won through the gap, and what its level-clear screen and log
// said about it.
testing::AssertionResult clearLevel1(Program& program, Clear* p_clear) {
  if (!startLevel1(program)) return testing::AssertionFailure() << "level 1 did not start";
  testing::AssertionResult steered = steerThroughTheGapAtTheTarget(program);
  if (!steered) return steered;
  const std::string said = "BestTimes: level 1 cleared in ";
  std::string line;
  if (!waitUntil(
          [&] {
            for (const std::string& l : program.logLines())
              if (l.rfind(said, 0) == 0) line = l;
            return !line.empty();
          },
          30))
    return testing::AssertionFailure() << "no level cleared in the log";
  if (std::sscanf(line.c_str(), "BestTimes: level 1 cleared in %d steps with %d missiles",
                  &p_clear->steps, &p_clear->missiles) != 2)
    return testing::AssertionFailure() << "unexpected line: " << line;
  // The time in white on the green picture; NEW BEST, when it is one, in yellow.
  WindowShot shot;
  if (!waitUntil(
          [&] {
            shot = program.shot();
            return levelClearShown(shot) && count(shot, TIME_ROW, WHITE) > 100;
          },
          30, 10))
    return testing::AssertionFailure() << "no time on the level-clear screen";
  p_clear->new_best_shown = count(shot, TIME_ROW, YELLOW) > 200;  // some 350 pixels
  return testing::AssertionSuccess();
}

TEST(BestTimes, LevelOneClearedInTwoRunsKeepsItsBestAndTheStartScreenShowsTheBestGame) {
  TempDir data;
  const std::string file = data.path() + "/halvorn/best-times.txt";
  const Launch launch =
      Launch().withConfig("frame_time:100,\n").withEnvironment("XDG_DATA_HOME", data.path());

  Clear first;
  {
    RunDir run;
    Program program(run, launch);
    ASSERT_TRUE(reachStartScreen(program));
    EXPECT_EQ(count(program.shot(), BEST_GAME_ROW, WHITE), 0);  // no game won yet
    ASSERT_TRUE(clearLevel1(program, &first));
    EXPECT_TRUE(first.new_best_shown);  // the first time is always the best
    EXPECT_GT(first.steps, 0);
    EXPECT_EQ(first.missiles, 1);
    EXPECT_EQ(readText(file),
              "halvorn best times 1\nlevel 1 " + std::to_string(first.steps) + " 1\nend\n");
    ASSERT_TRUE(program.key("q"));
    EXPECT_EQ(program.waitForExit(30), 0);
  }

  // A game won meanwhile (written as the program writes it), for the start screen to show.
  {
    std::ofstream(file) << "halvorn best times 1\nlevel 1 " << first.steps
                        << " 1\ngame 4000\nend\n";
  }
  Clear second;
  {
    RunDir run;
    Program program(run, launch);
    ASSERT_TRUE(reachStartScreen(program));
    EXPECT_GT(count(program.shot(), BEST_GAME_ROW, WHITE), 200);  // "BEST GAME 2:01.2"
    ASSERT_TRUE(clearLevel1(program, &second));
    EXPECT_EQ(second.new_best_shown, second.steps < first.steps)
        << "first " << first.steps << " steps, then " << second.steps;
    EXPECT_EQ(readText(file), "halvorn best times 1\nlevel 1 " +
                                  std::to_string(std::min(first.steps, second.steps)) +
                                  " 1\ngame 4000\nend\n");
    ASSERT_TRUE(program.key("q"));
    EXPECT_EQ(program.waitForExit(30), 0);
  }
}

}  // namespace
