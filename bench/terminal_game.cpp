// What Halvorn costs a terminal: the bytes a frame and the time of writing them, for the start
// screen standing still, level 5 with a missile in flight (the pointer circling above the silo,
// the player clicking), and the win screen's fireworks, against writing the whole screen every
// frame. Each frame's cells are the ones the display manager composes for whatever shows them
// (in a window here, so that the game draws as it always does); TerminalScreen turns them into
// a terminal's bytes, as in a terminal. Runs from the repository root with a display (DISPLAY,
// e.g. Xvfb), like the other frame benchmarks. Usage: bench_terminal_game [frames]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/halvornLevels.h"
#include "bench/timing.h"
#include "engine/Quorvex.h"
#include "engine/display/TerminalScreen.h"
#include "engine/events/EventStep.h"
#include "game/GameStart.h"
#include "game/LevelClearScreen.h"
#include "game/LevelManager.h"
#include "game/Missile.h"
#include "game/MissileSilo.h"
#include "game/WinScreen.h"
#include "game/assets.h"

namespace {

using qxbench::median;
using qxbench::msSince;
using qxbench::SteadyClock;

const int CONFIG_SEED = 7;
struct Scene {
  std::vector<double> bytes, whole_bytes, write_us, draw_ms;
};

// One more frame of a scene: drawn, then written as the changes since the frame before and as
// the whole screen.
void measure(Scene& scene, qx::TerminalScreen& changes, qx::TerminalScreen& whole) {
  scene.draw_ms.push_back(qxbench::playFrame());
  const qx::CellPicture& cells = qx::DisplayManager::getInstance().getShownCells();
  auto start = SteadyClock::now();
  const std::string bytes = changes.update(cells);
  scene.write_us.push_back(msSince(start) * 1000.0);
  scene.bytes.push_back(static_cast<double>(bytes.size()));
  whole.forget();
  scene.whole_bytes.push_back(static_cast<double>(whole.update(cells).size()));
}

void report(const char* name, const Scene& s) {
  if (s.bytes.empty()) return;
  std::printf("  %-30s %6zu %9.0f %9.0f %9.0f %10.1f %9.3f\n", name, s.bytes.size(),
              median(s.bytes), *std::max_element(s.bytes.begin(), s.bytes.end()),
              median(s.whole_bytes), median(s.write_us), median(s.draw_ms));
}

int fail(const char* why) {
  std::fprintf(stderr, "bench_terminal_game: %s\n", why);
  LevelManager::getInstance().shutDown();
  qx::GameManager::getInstance().shutDown();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  if (!qxbench::startHalvorn("bench_terminal_game", CONFIG_SEED)) return 1;
  qx::GameManager& game = qx::GameManager::getInstance();
  LevelManager& levels = LevelManager::getInstance();
  qx::DisplayManager::getInstance().keepCells();

  qx::TerminalScreen changes(qx::ColourDepth::TRUE_COLOUR), whole(qx::ColourDepth::TRUE_COLOUR);
  Scene start_screen, level5, fireworks;
  auto p_start = new GameStart;
  for (int i = 0; i < frames; i++) measure(start_screen, changes, whole);
  start_screen.bytes.erase(start_screen.bytes.begin());  // the first frame draws everything

  MissileSilo* p_silo = qxbench::startLevel5(p_start);
  if (!p_silo) return fail("level 5 did not begin");
  qxbench::CirclingPlayer player(p_silo);
  for (int i = 0; i < frames + 30; i++) {
    player();
    if (i < 30) {
      qxbench::playFrame();
      continue;
    }
    measure(level5, changes, whole);
  }

  // Won: the win screen comes over level 5's walls; its fireworks are measured to the end.
  qx::WorldManager& world = qx::WorldManager::getInstance();
  world.markForDelete(world.objectsOfType("missile"));
  world.markForDelete(world.objectsOfType("target"));
  new LevelClearScreen;
  WinScreen* p_win = nullptr;
  for (int i = 0; i < 400 && !p_win; i++) {
    qxbench::playFrame();
    qx::ObjectList screens = world.objectsOfType("WinScreen");
    qx::ObjectListIterator li(&screens);
    if (!li.isDone()) p_win = static_cast<WinScreen*>(li.currentObject());
  }
  if (!p_win) return fail("no win screen after level 5");
  while (p_win->getCountdown() > 2) measure(fireworks, changes, whole);

  std::printf("Halvorn's frames written to a terminal (true colour), 80 x 24:\n");
  std::printf("  %-30s %6s %9s %9s %9s %10s %9s\n", "scene", "frames", "bytes", "most", "whole",
              "write us", "draw ms");
  report("start screen, standing", start_screen);
  report("level 5, a missile in flight", level5);
  report("win screen, fireworks", fireworks);
  std::printf(
      "(bytes: the median of a frame's changes; whole: the whole screen each frame; write: "
      "TerminalScreen::update; draw: step, update and draw, here with the window's "
      "pixels composed as well)\n");
  levels.shutDown();
  game.shutDown();
  return 0;
}
