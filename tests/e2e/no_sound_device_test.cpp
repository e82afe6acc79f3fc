// Halvorn on a machine without a sound card, as servers, containers and CI machines are: run
// with the machine's own audio set-up rather than the null driver the other tests choose. The
// game must say once that sound is off, keep its standard error clear and still end promptly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {

const char* const SOUND_IS_OFF =
    "Sound is off: no audio playback device opened; sounds and music play silently.";

// A whole run's standard error without a device: the few lines a window may bring, no more.
const size_t MOST_STANDARD_ERROR = 1024;

}  // namespace

// The start screen's music, level 1's hum, and two missiles fired into a wall (the launch and
// the hit are sounds of their own), then a termination request.
TEST(NoSoundDevice, TheGamePlaysSilentlyWithOneLineAndEndsAtATerminationRequest) {
  if (std::filesystem::exists("/dev/snd")) {
    GTEST_SKIP() << "this machine has a sound card";
  }
  RunDir run;
  Program program(run, Launch().withMachineAudio());
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_TRUE(startLevel1(program));

  // Up and to the right of the silo: straight into the right-hand wall, where the missile
  // explodes in yellow; once the explosion is over the silo fires again.
  const PixelRect below_wall = cells(36, 13, 20, 7);
  for (int missile = 1; missile <= 2; missile++) {
    SCOPED_TRACE("missile " + std::to_string(missile));
    ASSERT_TRUE(pointAtCell(program, 50, 6));
    ASSERT_TRUE(program.click());
    EXPECT_TRUE(waitUntil([&] { return count(program.shot(below_wall), below_wall, YELLOW) > 50; },
                          20, 10));
    EXPECT_TRUE(waitUntil(
        [&] {
          return !missileInFlight(program) &&
                 count(program.shot(below_wall), below_wall, YELLOW) == 0;
        },
        20));
  }
  EXPECT_LT(program.standardError().size(), MOST_STANDARD_ERROR);

  EXPECT_EQ(program.stop(1), 0);
  const std::string errors = program.standardError();
  EXPECT_LT(errors.size(), MOST_STANDARD_ERROR) << errors.substr(0, 2000);
  const std::vector<std::string> lines = program.logLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), SOUND_IS_OFF), 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "** Game engine stopped **");
}
