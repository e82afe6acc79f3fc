// Screenshots of the real program, played through its window, for looking at what the game
// shows: not a test (disabled; CTest lists it as such), run by tools/screenshots.sh, which sets
// QX_GAME_SHOTS to the directory the PNG files go to. Each step still checks that it reached
// the scene it photographs, so a missing picture comes with the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {

std::string shotsDir() {
  const char* p_dir = std::getenv("QX_GAME_SHOTS");
  return p_dir ? p_dir : "";
}

void save(Program& program, const std::string& name) {
  std::string path = shotsDir() + "/" + name + ".png";
  EXPECT_TRUE(program.shot().savePng(path)) << path;
}

// Waits until the missile has flown some way left of the silo, trail behind it.
testing::AssertionResult fireLeftAndWait(Program& program) {
  if (!pointAtCell(program, 22, 17.5) || !program.click())
    return testing::AssertionFailure() << "xdotool failed";
  double x = 0, y = 0;
  if (!waitUntil([&] { return findMissile(program, x, y) && x < 33; }, 30, 5))
    return testing::AssertionFailure() << "no missile in flight";
  return testing::AssertionSuccess();
}

}  // namespace

TEST(GameScreenshots, DISABLED_PlayedScenes) {
  ASSERT_FALSE(shotsDir().empty()) << "set QX_GAME_SHOTS to a directory";
  std::filesystem::create_directories(shotsDir());
  RunDir run;
  Program program(run, Launch().withConfig("frame_time:50,\n"));
  ASSERT_TRUE(reachStartScreen(program));
  save(program, "start");

  ASSERT_TRUE(startLevel1(program));
  ASSERT_TRUE(fireLeftAndWait(program));
  save(program, "level1");
  ASSERT_TRUE(pointAtCell(program, 12, 6));  // into the left wall, to fire the next one
  ASSERT_TRUE(waitUntil([&] { return !missileInFlight(program); }, 30));

  ASSERT_TRUE(steerThroughTheGapAtTheTarget(program));
  ASSERT_TRUE(waitUntil([&] { return levelClearShown(program.shot()); }, 30, 10));
  save(program, "levelclear");

  ASSERT_TRUE(waitUntil(
      [&] {
        WindowShot now = program.shot();
        return level2WallsShown(now) && !levelClearShown(now);
      },
      30));
  ASSERT_TRUE(fireLeftAndWait(program));
  save(program, "level2");
  ASSERT_TRUE(program.key("q"));
  EXPECT_EQ(program.waitForExit(30), 0);
}

TEST(GameScreenshots, DISABLED_LostGame) {
  ASSERT_FALSE(shotsDir().empty()) << "set QX_GAME_SHOTS to a directory";
  std::filesystem::create_directories(shotsDir());
  RunDir run;
  // Frames short enough for the target's 1815 to pass soon, long enough to catch the blast.
  Program program(run, Launch().withConfig("frame_time:10,\n"));
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_TRUE(startLevel1(program));

  // The magenta blast on its way from the target down to the silo.
  const PixelRect path = cells(36, 5, 9, 13);
  ASSERT_TRUE(
      waitUntil([&] { return program.shot(path).count(255, 0, 255, TOLERANCE) > 50; }, 90, 2));
  save(program, "laserblast");

  const PixelRect corner = cells(0, 0, 8, 2);
  const long corner_size = static_cast<long>(corner.width) * corner.height;
  ASSERT_TRUE(waitUntil(
      [&] { return count(program.shot(corner), corner, WHITE) > corner_size * 9 / 10; }, 30, 2));
  save(program, "gameover-flash");
  ASSERT_TRUE(waitUntil(
      [&] {
        WindowShot now = program.shot();
        return count(now, cells(10, 5, 60, 14), RED) > 3000 &&
               count(now, corner, BLACK) == corner_size;
      },
      30, 10));
  save(program, "gameover");
  ASSERT_TRUE(waitUntil([&] { return startScreenShown(program.shot()); }, 30));
  ASSERT_TRUE(program.key("q"));
  EXPECT_EQ(program.waitForExit(30), 0);
}
