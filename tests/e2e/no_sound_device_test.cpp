// Halvorn on a machine without a sound card, as servers, containers and CI machines are: run
// with the machine's own audio set-up rather than the null driver the other tests choose. The
// game must say once that sound is off, keep its standard error clear and still end promptly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {


// A whole run's standard error without a device: the few lines a window may bring, no more.
const size_t MOST_STANDARD_ERROR = 1024;

// Fires up and to the right of the silo, straight into the right-hand wall, and waits for the
// yellow explosion there to come and go.
testing::AssertionResult fireIntoTheWall(Program& program) {
  const PixelRect below_wall = cells(36, 13, 20, 7);
  if (!pointAtCell(program, 50, 6) || !program.click())
    return testing::AssertionFailure() << "xdotool failed";
  if (!waitUntil([&] { return count(program.shot(below_wall), below_wall, YELLOW) > 50; }, 20, 10))
    return testing::AssertionFailure() << "no explosion at the wall";
  if (!waitUntil(
          [&] {
            return !missileInFlight(program) &&
                   count(program.shot(below_wall), below_wall, YELLOW) == 0;
          },
          20))
    return testing::AssertionFailure() << "the explosion or the missile stays";
  return testing::AssertionSuccess();
}

}  // namespace

// The start screen's music, level 1's hum, and missiles fired into a wall for a few seconds (the
// launch and the hit are sounds of their own), then a termination request.
TEST(NoSoundDevice, TheGamePlaysSilentlyWithOneLineAndEndsAtATerminationRequest) {
  if (std::filesystem::exists("/dev/snd")) {
    GTEST_SKIP() << "this machine has a sound card";
  }
  RunDir run;
  Program program(run, Launch().withMachineAudio());
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_TRUE(startLevel1(program));

  // Play goes on for a few seconds; whatever goes wrong, the checks of the run still follow.
  const auto play_until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < play_until) {
    testing::AssertionResult fired = fireIntoTheWall(program);
    EXPECT_TRUE(fired);
    if (!fired) break;
  }

  EXPECT_EQ(program.stop(1), 0);
  EXPECT_LT(program.standardError().size(), MOST_STANDARD_ERROR);
  const std::vector<std::string> lines = program.logLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), SOUND_IS_OFF), 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "** Game engine stopped **");
}
