// Halvorn's window at sizes other than the picture's: resized by the player, full screen (F11),
// and on a screen smaller than the picture. The level-1 walls are read back where the scale
// puts them, and a click at the scaled place of a cell sends the missile towards that cell.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {

// Where the 1024 x 768 picture lies in a window of this size.
struct Fit {
  double scale, left, top;
  Fit(int width, int height) {
    scale = std::min(width / 1024.0, height / 768.0);
    left = (width - 1024 * scale) / 2;
    top = (height - 768 * scale) / 2;
  }
  // The window pixels of cells (x, y) to (x + w, y + h), `inset` pixels in from each edge.
  PixelRect cells(double x, double y, double w, double h, int inset = 0) const {
    const int x0 = static_cast<int>(std::lround(left + x * CELL_WIDTH * scale)) + inset;
    const int y0 = static_cast<int>(std::lround(top + y * CELL_HEIGHT * scale)) + inset;
    const int x1 = static_cast<int>(std::lround(left + (x + w) * CELL_WIDTH * scale)) - inset;
    const int y1 = static_cast<int>(std::lround(top + (y + h) * CELL_HEIGHT * scale)) - inset;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
  }
  int pixelX(double cell_x) const {
    return static_cast<int>(std::lround(left + cell_x * CELL_WIDTH * scale));
  }
  int pixelY(double cell_y) const {
    return static_cast<int>(std::lround(top + cell_y * CELL_HEIGHT * scale));
  }
};

// Level 1's walls where the fit puts them: both walls white, the gap between them clear.
testing::AssertionResult wallsInPlace(const WindowShot& shot, const Fit& fit) {
  const double area = fit.scale * fit.scale;
  const long left = count(shot, fit.cells(1, 12, 20, 3), WHITE);
  const long right = count(shot, fit.cells(29, 12, 51, 3), WHITE);
  const long gap = count(shot, fit.cells(22, 12, 6, 3, 2), WHITE);
  const long above = count(shot, fit.cells(0, 8, 80, 3), WHITE);
  if (left > 1500 * area && right > 2500 * area && gap == 0 && above == 0)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "white pixels: left wall " << left << ", right wall " << right << ", gap " << gap
         << ", rows above " << above << " (scale " << fit.scale << ")";
}

// The missile's place in cells (the green pixels above the heads-up views); false without one.
// Scaled down, its thin glyph is smoothed into few pure green pixels: the test takes the
// strokes' blended greens too.
bool missileAt(const WindowShot& shot, const Fit& fit, double& x, double& y) {
  const PixelRect area = fit.cells(0, 0, 80, 21);
  double sx = 0, sy = 0;
  long n = 0;
  for (int py = area.y; py < area.y + area.height; py++) {
    for (int px = area.x; px < area.x + area.width; px++) {
      const std::uint32_t p = shot.pixel(px, py);
      if (((p >> 16) & 0xff) < 90 && ((p >> 8) & 0xff) > 150 && (p & 0xff) < 90) {
        sx += px;
        sy += py;
        n++;
      }
    }
  }
  if (n < 3) return false;
  x = (sx / n - fit.left) / (CELL_WIDTH * fit.scale);
  y = (sy / n - fit.top) / (CELL_HEIGHT * fit.scale);
  return true;
}

// The walls read back in the window `id` of this size, then a click at cell (12, 9), up and to
// the left of the silo (40, 20): the missile's first steps go that way.
void playsToScale(unsigned long id, int width, int height) {
  SCOPED_TRACE("a window of " + std::to_string(width) + " x " + std::to_string(height));
  const Fit fit(width, height);
  if (const char* dir = std::getenv("QX_WINDOW_SHOTS"))
    waitUntil([&] { return wallsInPlace(WindowShot::capture(id), fit); }, 20) &&
        WindowShot::capture(id).savePng(std::string(dir) + "/window-" + std::to_string(width) +
                                        "x" + std::to_string(height) + ".png");
  ASSERT_TRUE(waitUntil(
      [&] {
        const WindowShot shot = WindowShot::capture(id);
        return shot.area().width == width && wallsInPlace(shot, fit);
      },
      20))
      << wallsInPlace(WindowShot::capture(id), fit).message();
  const std::string window = std::to_string(id);
  ASSERT_TRUE(shell("xdotool mousemove --window " + window + " " +
                    std::to_string(fit.pixelX(12.5)) + " " + std::to_string(fit.pixelY(9.5)) +
                    " click 1"));
  // The missile is followed until it is gone (at the wall): where it was last seen tells its
  // heading from the silo (40, 20). Its first sighting alone could come late on a loaded
  // machine, a few frames before the wall; and a reading may miss it now and then.
  double x = 0, y = 0, last_x = 0, last_y = 0;
  ASSERT_TRUE(waitUntil([&] { return missileAt(WindowShot::capture(id), fit, x, y); }, 20, 10));
  last_x = x;
  last_y = y;
  int unseen = 0;
  EXPECT_TRUE(waitUntil(
      [&] {
        if (!missileAt(WindowShot::capture(id), fit, x, y)) return ++unseen >= 40;
        last_x = x;
        last_y = y;
        unseen = 0;
        return false;
      },
      30, 10));
  ASSERT_GT(std::hypot(last_x - 40, last_y - 20), 3)
      << "the missile was last seen at (" << last_x << ", " << last_y << ")";
  // From the silo towards (12.5, 9.5): left and up, about 2.4 cells left for each one up.
  const double heading = std::atan2(last_y - 20, last_x - 40);
  const double wanted = std::atan2(9.5 - 20, 12.5 - 40);
  EXPECT_NEAR(heading, wanted, 0.5)
      << "the missile was last seen at (" << last_x << ", " << last_y << ")";
}

// Presses a key in the window `id`.
bool press(unsigned long id, const std::string& key) {
  return shell("xdotool windowfocus --sync " + std::to_string(id) + " key " + key);
}

// F11 in the window `id`: full screen is a window made again, found by its title once it is as
// wide as the screen; 0 when none comes.
unsigned long fullScreen(unsigned long id, int screen_width) {
  if (!press(id, "F11")) return 0;
  unsigned long full = 0;
  const bool found = waitUntil(
      [&] {
        full = gameWindow("Halvorn");
        return full != 0 && full != id && WindowShot::capture(full).area().width == screen_width;
      },
      20);
  return found ? full : 0;
}

// A virtual screen of its own, for as long as the test lasts.
class OwnScreen {
 public:
  OwnScreen(int width, int height) {
    for (int n = 300; n < 400 && m_pid == 0; n++) {
      if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0 ||
          access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
        continue;
      const std::string display = ":" + std::to_string(n);
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      const pid_t pid = fork();
      if (pid == 0) {
        // It ends by itself when its last client leaves: the case's own connection is kept
        // until the process ends, and a server gone before it would end the process badly.
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-terminate", static_cast<char*>(nullptr));
        _exit(127);
      }
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (waitUntil(
              [&] {
                return access(socket.c_str(), F_OK) == 0 || waitpid(pid, nullptr, WNOHANG) == pid;
              },
              30) &&
          access(socket.c_str(), F_OK) == 0) {
        m_pid = pid;
        m_display = display;
      }
    }
  }
  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = 0;
  std::string m_display;
};

}  // namespace

// On the tests' screen (1920 x 1200): the window resized by the player, then full screen.
TEST(Window, ResizedAndFullScreenTheLevelIsShownAndPlayedToScale) {
  RunDir run;
  Program program(run);
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_TRUE(startLevel1(program));
  const unsigned long id = program.window();
  ASSERT_TRUE(shell("xdotool windowsize --sync " + std::to_string(id) + " 1400 600"));
  playsToScale(id, 1400, 600);

  const unsigned long full = fullScreen(id, 1920);
  ASSERT_NE(full, 0u) << "no full-screen window";
  playsToScale(full, 1920, 1200);
  ASSERT_TRUE(press(full, "q"));
  EXPECT_EQ(program.waitForExit(20), 0);
}

// On a screen smaller than the picture (800 x 600): the window is made to fit it, and full
// screen fills it.
TEST(Window, OnASmallScreenTheWindowFitsAndTheLevelIsPlayedToScale) {
  OwnScreen screen(800, 600);
  ASSERT_FALSE(screen.display().empty()) << "no virtual screen started";
  // This case's own reads and xdotool go to that screen too.
  setenv("DISPLAY", screen.display().c_str(), 1);
  RunDir run;
  Program program(run, Launch().withDisplay(screen.display()));
  const unsigned long id = program.window();
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(press(id, "space"));
  ASSERT_TRUE(waitUntil([&] { return program.shot().area().width == 800; }, 20));
  ASSERT_TRUE(waitUntil(
      [&] {
        return count(program.shot(), PixelRect{0, 0, 800, 600}, YELLOW) > 2000;
      },
      30));
  ASSERT_TRUE(press(id, "p"));
  playsToScale(id, 800, 600);
  ASSERT_TRUE(shell("xdotool windowsize --sync " + std::to_string(id) + " 640 560"));
  playsToScale(id, 640, 560);
  const unsigned long full = fullScreen(id, 800);
  ASSERT_NE(full, 0u) << "no full-screen window";
  playsToScale(full, 800, 600);
  ASSERT_TRUE(press(full, "q"));
  EXPECT_EQ(program.waitForExit(20), 0);
}
