// Halvorn played like a player plays it: keys and the mouse through xdotool, what the window
// shows read back as pixels, and the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "tests/e2e/program.h"
#include "tests/support/poll.h"

using qxtest::Launch;
using qxtest::PixelRect;
using qxtest::Program;
using qxtest::RunDir;
using qxtest::waitUntil;
using qxtest::WindowShot;

namespace {

// The default window: 1024 by 768 pixels for 80 by 24 cells.
constexpr double CELL_WIDTH = 12.8;
constexpr double CELL_HEIGHT = 32;

struct Colour {
  int r, g, b;
};
constexpr Colour WHITE{255, 255, 255};
constexpr Colour RED{255, 0, 0};
constexpr Colour GREEN{0, 255, 0};
constexpr Colour YELLOW{255, 255, 0};
constexpr Colour CYAN{0, 255, 255};
constexpr Colour BLACK{0, 0, 0};
// Glyph edges are blended with the background; their cores are the pure colour.
constexpr int TOLERANCE = 60;

// The pixels of the cells from column x, row y, w cells wide and h cells high.
PixelRect cells(double x, double y, double w, double h) {
  int left = static_cast<int>(std::lround(x * CELL_WIDTH));
  int top = static_cast<int>(std::lround(y * CELL_HEIGHT));
  return PixelRect{left, top, static_cast<int>(std::lround((x + w) * CELL_WIDTH)) - left,
                   static_cast<int>(std::lround((y + h) * CELL_HEIGHT)) - top};
}

long count(const WindowShot& shot, PixelRect rect, Colour c) {
  return shot.count(rect, c.r, c.g, c.b, TOLERANCE);
}

const PixelRect WINDOW = cells(0, 0, 80, 24);
// Where the game is played: everything above the heads-up views.
const PixelRect PLAY_AREA = cells(0, 0, 80, 21);

// The start screen is a large yellow picture.
bool startScreenShown(const WindowShot& shot) {
  return count(shot, WINDOW, YELLOW) > 5000;
}

// Level 1: walls across row 12 to 14 with a gap at columns 21 to 28.
testing::AssertionResult level1WallsShown(const WindowShot& shot) {
  long left = count(shot, cells(1, 12, 20, 3), WHITE);
  long right = count(shot, cells(29, 12, 51, 3), WHITE);
  long gap = count(shot, cells(22, 12, 6, 3), WHITE);
  if (left > 2000 && right > 5000 && gap == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "white pixels: left wall " << left << ", right wall " << right << ", gap " << gap;
}

// Level 2: among others a wall one cell wide in column 7, rows 4 to 19; level 1's walls gone.
testing::AssertionResult level2WallsShown(const WindowShot& shot) {
  long column = count(shot, cells(7, 4, 1, 16), WHITE);
  long old_left = count(shot, cells(1, 12, 5, 3), WHITE);
  long old_right = count(shot, cells(50, 13, 16, 2), WHITE);
  if (column > 400 && old_left == 0 && old_right == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "white pixels: column 7 " << column << ", level 1's walls "
                                     << old_left << " and " << old_right;
}

// Skips the splash and waits for the start screen.
testing::AssertionResult reachStartScreen(Program& program) {
  if (program.window() == 0) return testing::AssertionFailure() << "no game window";
  if (!program.key("space")) return testing::AssertionFailure() << "xdotool key failed";
  if (!waitUntil([&] { return startScreenShown(program.shot()); }, 30))
    return testing::AssertionFailure() << "no start screen";
  return testing::AssertionSuccess();
}

// From the start screen, P and level 1 in play.
testing::AssertionResult startLevel1(Program& program) {
  if (!program.key("p")) return testing::AssertionFailure() << "xdotool key failed";
  if (!waitUntil([&] { return level1WallsShown(program.shot()); }, 30))
    return testing::AssertionFailure()
           << "level 1 did not appear; " << level1WallsShown(program.shot()).message();
  return testing::AssertionSuccess();
}

// Points at a place of the world, given in cells (fractions allowed).
bool pointAtCell(Program& program, double x, double y) {
  return program.pointAt(static_cast<int>(std::lround(x * CELL_WIDTH)),
                         static_cast<int>(std::lround(y * CELL_HEIGHT)));
}

// Where the missile is, in cells: the middle of the green pixels above the heads-up views
// (nothing else there is green while a level is played). False when there is no missile.
bool findMissile(Program& program, double& x, double& y) {
  WindowShot shot = program.shot(PLAY_AREA);
  double sum_x = 0, sum_y = 0;
  long n = 0;
  for (int py = PLAY_AREA.y; py < PLAY_AREA.y + PLAY_AREA.height; py++) {
    for (int px = PLAY_AREA.x; px < PLAY_AREA.x + PLAY_AREA.width; px++) {
      std::uint32_t p = shot.pixel(px, py);
      if (((p >> 16) & 0xff) < 60 && ((p >> 8) & 0xff) > 195 && (p & 0xff) < 60) {
        sum_x += px;
        sum_y += py;
        n++;
      }
    }
  }
  if (n < 10) return false;
  x = sum_x / n / CELL_WIDTH;
  y = sum_y / n / CELL_HEIGHT;
  return true;
}

bool missileInFlight(Program& program) {
  double x = 0, y = 0;
  return findMissile(program, x, y);
}

}  // namespace

TEST(Game, TheStartScreenFollowsTheSplashAndPStartsLevelOne) {
  RunDir run;
  Program program(run);
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_TRUE(startLevel1(program));

  WindowShot shot = program.shot();
  EXPECT_EQ(count(shot, WINDOW, YELLOW), 0);                 // the start screen is gone
  EXPECT_GT(count(shot, cells(35, 19, 10, 3), CYAN), 300);   // the silo, bottom centre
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

// Played by watching the missile: a straight line from the silo to the gap of level 1 grazes
// a wall, so the player first sends the missile left underneath the walls, turns it up when
// it is below the gap, and once it is through, points at the target.
TEST(Game, AMissileSteeredThroughTheGapClearsLevelOneAndLevelTwoFollows) {
  RunDir run;
  Program program(run, Launch().withConfig("frame_time:50,\n"));
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_TRUE(startLevel1(program));

  ASSERT_TRUE(pointAtCell(program, 22, 17.5));  // left, below the walls (their bottom is row 14)
  ASSERT_TRUE(program.click());
  double x = 0, y = 0;
  ASSERT_TRUE(waitUntil([&] { return findMissile(program, x, y) && x < 28.5; }, 30, 5))
      << "the missile never came below the gap";
  ASSERT_TRUE(pointAtCell(program, 24.5, 2));  // straight up through the gap
  ASSERT_TRUE(waitUntil([&] { return findMissile(program, x, y) && y < 10.5; }, 30, 5))
      << "the missile did not pass the gap (last seen at " << x << ", " << y << ")";
  ASSERT_TRUE(pointAtCell(program, 40, 3));  // at the target

  // The green level-clear picture in the middle, then level 2's walls.
  const PixelRect middle = cells(17, 6, 46, 13);
  EXPECT_TRUE(waitUntil([&] { return count(program.shot(), middle, GREEN) > 2000; }, 30, 10));
  EXPECT_TRUE(waitUntil(
      [&] {
        WindowShot now = program.shot();
        return level2WallsShown(now) && count(now, middle, GREEN) < 100;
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
