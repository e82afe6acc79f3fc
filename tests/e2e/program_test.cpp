// Runs the real program in a copy of its run directory and checks what it leaves in its log,
// and that its splash screen plays and can be cut short.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/program.h"
#include "tests/support/poll.h"

namespace fs = std::filesystem;
using qxtest::Launch;
using qxtest::Program;
using qxtest::RunDir;
using qxtest::waitUntil;

namespace {
const char* const WELCOME = "Welcome to Halvorn. A game by Quenn and Tarv";

long greenPixels(Program& program) {
  return program.shot().count(0, 255, 0, 60);
}
}  // namespace

TEST(Program, StartsWritesItsLogAndStopsCleanlyOnRequest) {
  RunDir run;
  Program program(run);
  ASSERT_TRUE(program.waitForLine(WELCOME));
  // the welcome line is in the file while the game runs: lines are flushed as written
  EXPECT_EQ(program.stop(), 0);

  std::vector<std::string> lines = program.logLines();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "****************************************************",
                       "** Quorvex version 4.22 **",
                       "** Game engine started **",
                       "****************************************************",
                       WELCOME,
                       "****************************************************",
                       "** Game engine stopped **",
                   }));
}

TEST(Program, ConfigurationChoosesTheLogFile) {
  RunDir run;
  Program program(
      run,
      Launch().withConfig("# where the log goes\r\nlogfile:game.log,\r\n").withLog("game.log"));
  EXPECT_TRUE(program.waitForLine(WELCOME));
  EXPECT_EQ(program.stop(), 0);
  EXPECT_EQ(program.logLines().back(), "** Game engine stopped **");
  EXPECT_FALSE(fs::exists(run.path() + "/quorvex.log"));
}

TEST(Program, TheSplashPlaysAndAKeyEndsItAtOnce) {
  RunDir run;
  // Slow frames: the splash's 90 frames then take at least 18 s, however loaded the machine.
  Program program(run, Launch().withConfig("frame_time:200,\n"));
  ASSERT_TRUE(program.waitForLine(WELCOME));
  ASSERT_NE(program.window(), 0u);
  ASSERT_TRUE(waitUntil([&] { return greenPixels(program) > 0; }, 20));  // the name, in green

  ASSERT_TRUE(program.key("space"));
  // gone within a few frames, long before the splash would have ended by itself
  EXPECT_TRUE(waitUntil([&] { return greenPixels(program) == 0; }, 9));

  ASSERT_TRUE(qxtest::requestWindowClose(program.window()));
  EXPECT_EQ(program.waitForExit(), 0);
}

TEST(Program, ClosingTheWindowEndsTheGameEvenDuringTheSplash) {
  RunDir run;
  Program program(run);
  ASSERT_TRUE(program.waitForLine(WELCOME));
  ASSERT_NE(program.window(), 0u);
  ASSERT_TRUE(waitUntil([&] { return greenPixels(program) > 0; }, 20));  // the splash is on

  ASSERT_TRUE(qxtest::requestWindowClose(program.window()));
  EXPECT_EQ(program.waitForExit(), 0);
  std::vector<std::string> lines = program.logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "** Game engine stopped **");
}
