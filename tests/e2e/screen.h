// What Halvorn's window shows, read from its pixels, and the player's moves that get there:
// the cell grid of the default window, the game's colours, the level layouts as they look, and
// where the missile is. Shared by the end-to-end game tests and the screenshot session.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/e2e/program.h"
#include "tests/support/poll.h"

namespace qxtest {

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
inline PixelRect cells(double x, double y, double w, double h) {
  int left = static_cast<int>(std::lround(x * CELL_WIDTH));
  int top = static_cast<int>(std::lround(y * CELL_HEIGHT));
  return PixelRect{left, top, static_cast<int>(std::lround((x + w) * CELL_WIDTH)) - left,
                   static_cast<int>(std::lround((y + h) * CELL_HEIGHT)) - top};
}

inline long count(const WindowShot& shot, PixelRect rect, Colour c) {
  return shot.count(rect, c.r, c.g, c.b, TOLERANCE);
}

inline const PixelRect WINDOW = cells(0, 0, 80, 24);
// Where the game is played: everything above the heads-up views.
inline const PixelRect PLAY_AREA = cells(0, 0, 80, 21);

// Two programs sharing the display: small windows (512 x 384 for the 80 x 24 cells), side by
// side, so that each can be seen whole.
inline const char* const SMALL = "window_horizontal_pixels:512,\nwindow_vertical_pixels:384,\n";
inline const PixelRect SMALL_WINDOW{0, 0, 512, 384};
// Rows 0 to 20 of 24: above the heads-up views.
inline const PixelRect SMALL_PLAY_AREA{0, 0, 512, 336};

// The start screen is a large yellow picture.
inline bool startScreenShown(const WindowShot& shot) {
  return count(shot, WINDOW, YELLOW) > 5000;
}

// Level 1: walls across row 12 to 14 with a gap at columns 21 to 28.
inline testing::AssertionResult level1WallsShown(const WindowShot& shot) {
  long left = count(shot, cells(1, 12, 20, 3), WHITE);
  long right = count(shot, cells(29, 12, 51, 3), WHITE);
  long gap = count(shot, cells(22, 12, 6, 3), WHITE);
  if (left > 2000 && right > 5000 && gap == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "white pixels: left wall " << left << ", right wall " << right << ", gap " << gap;
}

// Level 2: among others a wall one cell wide in column 7, rows 4 to 19; level 1's walls gone.
inline testing::AssertionResult level2WallsShown(const WindowShot& shot) {
  long column = count(shot, cells(7, 4, 1, 16), WHITE);
  long old_left = count(shot, cells(1, 12, 5, 3), WHITE);
  long old_right = count(shot, cells(50, 13, 16, 2), WHITE);
  if (column > 400 && old_left == 0 && old_right == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "white pixels: column 7 " << column << ", level 1's walls "
                                     << old_left << " and " << old_right;
}

// Skips the splash and waits for the start screen.
inline testing::AssertionResult reachStartScreen(Program& program) {
  if (program.window() == 0) return testing::AssertionFailure() << "no game window";
  if (!program.key("space")) return testing::AssertionFailure() << "xdotool key failed";
  if (!waitUntil([&] { return startScreenShown(program.shot()); }, 30))
    return testing::AssertionFailure() << "no start screen";
  return testing::AssertionSuccess();
}

// From the start screen, P and level 1 in play.
inline testing::AssertionResult startLevel1(Program& program) {
  if (!program.key("p")) return testing::AssertionFailure() << "xdotool key failed";
  if (!waitUntil([&] { return level1WallsShown(program.shot()); }, 30))
    return testing::AssertionFailure()
           << "level 1 did not appear; " << level1WallsShown(program.shot()).message();
  return testing::AssertionSuccess();
}

// Points at a place of the world, given in cells (fractions allowed).
inline bool pointAtCell(Program& program, double x, double y) {
  return program.pointAt(static_cast<int>(std::lround(x * CELL_WIDTH)),
                         static_cast<int>(std::lround(y * CELL_HEIGHT)));
}

// Where the missile is, in cells: the middle of the green pixels above the heads-up views
// (nothing else there is green while a level is played). False when there is no missile.
inline bool findMissile(Program& program, double& x, double& y) {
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

inline bool missileInFlight(Program& program) {
  double x = 0, y = 0;
  return findMissile(program, x, y);
}

// The level-clear picture: green, in the middle of the window.
inline bool levelClearShown(const WindowShot& shot) {
  return count(shot, cells(17, 6, 46, 13), GREEN) > 2000;
}

// Level 1 won by watching the missile and moving the pointer, as a player does. A straight line
// from the silo to the gap (columns 21 to 28 of rows 12 to 14) grazes a wall, so the missile
// is first sent left underneath the walls, turned up when it is below the gap, and pointed at
// the target (40, 3) once it is through. The missile turns at most 12.5 degrees a frame, so its
// turns are a few cells wide and the gap leaves room for a frame or two of lag on either side.
inline testing::AssertionResult steerThroughTheGapAtTheTarget(Program& program) {
  if (!pointAtCell(program, 22, 17.5) || !program.click())
    return testing::AssertionFailure() << "xdotool failed";
  double x = 0, y = 0;
  if (!waitUntil([&] { return findMissile(program, x, y) && x < 28.5; }, 30, 5))
    return testing::AssertionFailure() << "the missile never came below the gap";
  if (!pointAtCell(program, 24.5, 2)) return testing::AssertionFailure() << "xdotool failed";
  if (!waitUntil([&] { return findMissile(program, x, y) && y < 10.5; }, 30, 5))
    return testing::AssertionFailure()
           << "the missile did not pass the gap (last seen at " << x << ", " << y << ")";
  if (!pointAtCell(program, 40, 3)) return testing::AssertionFailure() << "xdotool failed";
  return testing::AssertionSuccess();
}

}  // namespace qxtest
