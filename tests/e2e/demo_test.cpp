// The autopilot in the real program: `--demo` plays a whole game with nothing but mouse moves
// and left clicks and ends the program, and on the start screen a quiet spell starts a demo
// that a key press ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {

std::vector<std::string> linesStarting(const Program& program, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : program.logLines())
    if (line.rfind(start, 0) == 0) found.push_back(line);
  return found;
}

bool hasLineStarting(const Program& program, const std::string& start) {
  return !linesStarting(program, start).empty();
}

}  // namespace

TEST(Demo, TheAutopilotClearsAllFiveLevelsWithMouseMovesAndClicksAndTheProgramEnds) {
  RunDir run;
  Program program(run, Launch().withConfig("frame_time:10,\n").withArgs({"--demo"}));
  ASSERT_TRUE(waitUntil([&] { return hasLineStarting(program, "Autopilot: level 5 "); }, 90))
      << "the autopilot did not reach the end of level 5";
  // The win screen's yellow, then the program ends by itself.
  EXPECT_TRUE(waitUntil([&] { return count(program.shot(), WINDOW, YELLOW) > 2000; }, 20));
  EXPECT_EQ(program.waitForExit(30), 0);

  // Every level cleared, none lost, and the missiles add up to no more than the game's 20.
  int missiles = 0;
  for (int level = 1; level <= 5; level++) {
    std::vector<std::string> lines =
        linesStarting(program, "Autopilot: level " + std::to_string(level) + " ");
    ASSERT_EQ(lines.size(), 1u) << "level " << level;
    int used = 0, steps = 0;
    ASSERT_EQ(
        std::sscanf(lines[0].c_str(), "Autopilot: level %*d cleared with %d missiles in %d steps",
                    &used, &steps),
        2)
        << lines[0];
    EXPECT_GE(used, 1);
    EXPECT_LT(steps, 1815) << lines[0];
    missiles += used;
  }
  EXPECT_LE(missiles, 20);

  // What it sent, counted where it hands events to the input manager: one left click per
  // missile the game flew, and mouse moves; its only outlet builds nothing else.
  std::vector<std::string> sent = linesStarting(program, "Autopilot: sent ");
  ASSERT_EQ(sent.size(), 1u);
  int moves = 0, clicks = 0;
  ASSERT_EQ(std::sscanf(sent[0].c_str(),
                        "Autopilot: sent %d mouse moves and %d left clicks, no other input", &moves,
                        &clicks),
            2)
      << sent[0];
  EXPECT_EQ(clicks, missiles);
  EXPECT_GT(moves, 100);
}

TEST(Demo, TheStartScreenPlaysADemoAfterAQuietSpellAndAKeyBringsItBack) {
  RunDir run;
  Program program(run, Launch().withConfig("frame_time:10,\n").withArgs({"--idle-steps", "200"}));
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_FALSE(hasLineStarting(program, "DemoDirector: the autopilot plays"));

  // Quiet: the demo starts, with its banner in the top row and level 1's walls.
  ASSERT_TRUE(program.waitForLine("DemoDirector: the autopilot plays a game", 60));
  EXPECT_TRUE(waitUntil(
      [&] {
        WindowShot shot = program.shot();
        return level1WallsShown(shot) && count(shot, cells(28, 0, 24, 1), YELLOW) > 100;
      },
      30));
  ASSERT_TRUE(waitUntil([&] { return hasLineStarting(program, "Autopilot: launching"); }, 30));

  // Any key: straight back to the start screen, the game's pieces gone, no game-over picture.
  ASSERT_TRUE(program.key("space"));
  ASSERT_TRUE(program.waitForLine("DemoDirector: the demo ends; back to the start screen", 30));
  ASSERT_TRUE(waitUntil([&] { return startScreenShown(program.shot()); }, 30));
  WindowShot back = program.shot();
  EXPECT_EQ(count(back, cells(35, 19, 10, 3), CYAN), 0);   // no silo
  EXPECT_EQ(count(back, cells(0, 21, 27, 3), GREEN), 0);   // no heads-up views
  EXPECT_EQ(count(back, cells(28, 0, 24, 1), YELLOW), 0);  // no banner
  EXPECT_FALSE(hasLineStarting(program, "Laser Blast"));
  // The start screen's own keys still work: Q ends the program.
  ASSERT_TRUE(program.key("q"));
  EXPECT_EQ(program.waitForExit(30), 0);
}
