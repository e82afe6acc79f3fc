// Particles at the scale of the win screen: the time to create a burst of 800, and a frame
// that draws 3,000 live particles plus a full screen of characters, drawing and presenting,
// in a real window. Medians. Needs a display (DISPLAY, e.g. Xvfb). Usage: bench_particles
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "engine/Quorvex.h"
#include "engine/extras/particles.h"

namespace {

using qxbench::median;
using qxbench::medianMs;
using qxbench::msSince;
using qxbench::SteadyClock;

// Every burst starts from the same point, (40, 12), the middle of the 80 x 24 world, with the same
// settings; only the count varies.
void burst(int count) {
  qx::addParticles(count, 0, qx::Vector(40, 12), 2, qx::Vector(0, 0), 0, 6, 2, 0.15f, 0.1f, 60, 30,
                   255, 75, 255, 69, 0, 60, qx::PLAIN_PARTICLE);
}

// Marking alone removes nothing; the update that follows carries out the deletions, so the world
// is empty on return.
void clearWorld() {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  world.markForDelete(world.getAllObjects(true));
  world.update();
}

}  // namespace

int main() {
  // The final 0 keeps a QUORVEX_LOG value that is already set in the environment.
  setenv("QUORVEX_LOG", "/dev/null", 0);
  qxbench::mustStart(qx::LogManager::getInstance().startUp(), "log manager");
  qx::Config::getInstance().loadConfig(std::string("font_file:") + QX_FONT_FILE + ",");
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  if (display.startUp() != 0) {
    std::fprintf(stderr, "bench_particles: no window (is DISPLAY set?)\n");
    return 1;
  }
  qx::WorldManager& world = qx::WorldManager::getInstance();
  qxbench::mustStart(world.startUp(), "world manager");
  world.setBoundary(qx::Box(qx::Vector(0, 0), 80, 24));
  world.setView(qx::Box(qx::Vector(0, 0), 80, 24));

  burst(800);  // warm up
  clearWorld();
  std::vector<double> bursts;
  for (int i = 0; i < 15; i++) {
    // Emptied before the clock starts, so a sample holds neither the deletion of the previous 800
    // particles nor the cost of a fuller world.
    clearWorld();
    auto start = SteadyClock::now();
    burst(800);
    bursts.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
  }
  double create_ms = median(bursts);

  clearWorld();
  // Reseeded here so that rand() starts from the same state whatever the earlier bursts drew from
  // it.
  std::srand(5);
  burst(3000);
  std::mt19937 random(1);
  std::vector<std::string> rows(24);
  double frame_ms = medianMs(60, [&] {
    for (std::string& row : rows) {
      row.clear();
      // Codes run from 33 to 126, printable ASCII without the space, so no cell is left blank.
      for (int x = 0; x < 80; x++) row += static_cast<char>(33 + random() % 94);
    }
    for (int y = 0; y < 24; y++)
      display.drawText(qx::Vector(0, y), rows[y], qx::JUSTIFY_LEFT, qx::GREEN);
    // The world is drawn but not updated between frames, which keeps update work out of the
    // figure.
    world.draw();
    display.presentFrame();
  });
  // Counted before the final clearing, so the report gives the particles present, not the 3,000
  // requested.
  int alive = world.objectsOfType("Particle").getCount();

  std::printf("burst of 800 particles created:             %.3f ms (median of 15)\n", create_ms);
  std::printf(
      "frame, %d particles + 1,920 characters:    %.3f ms drawing and presenting (median of 60)\n",
      alive, frame_ms);
  clearWorld();
  display.shutDown();
  return 0;
}
