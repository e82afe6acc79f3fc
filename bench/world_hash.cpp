// What a replay's check of the world costs: digestWorld() on Halvorn's level 5 with a missile in
// flight (its walls, both moving ones, the target, the silo and reticle, the heads-up views and
// the missile's trail of particles), taken after each frame of play as a played-back game
// takes it. Each frame's figure is the mean of a burst of digests, to lift it above the clock's
// resolution; the report gives the median over the frames, beside the world's list copy that
// every digest starts with and the frame's own work (step, update, draw) from the same run.
// The engine starts through the game manager with a configuration file written to /tmp; the
// game's assets are read from the working directory, so run it from the repository root.
// Needs a display (DISPLAY, e.g. Xvfb). Usage: bench_world_hash [frames [digests per frame]]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/halvornLevels.h"
#include "bench/timing.h"
#include "engine/Quorvex.h"
#include "engine/events/EventStep.h"
#include "engine/world/worldHash.h"
#include "game/GameStart.h"
#include "game/LevelClearScreen.h"
#include "game/LevelManager.h"
#include "game/Missile.h"
#include "game/MissileSilo.h"
#include "game/assets.h"

namespace {

using qxbench::median;
using qxbench::msSince;
using qxbench::SteadyClock;

const int CONFIG_SEED = 7;
const int WARM_UP_FRAMES = 60;

int countOf(const char* type) {
  return qx::WorldManager::getInstance().objectsOfType(type).getCount();
}

// The mean microseconds of `count` calls of `work` in a row.
template <typename Work>
double burstUs(int count, Work work) {
  auto start = SteadyClock::now();
  for (int i = 0; i < count; i++) work();
  return msSince(start) * 1000.0 / count;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  const int burst = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
  if (!qxbench::startHalvorn("bench_world_hash", CONFIG_SEED)) return 1;
  qx::GameManager& game = qx::GameManager::getInstance();
  LevelManager& levels = LevelManager::getInstance();

  MissileSilo* p_silo = qxbench::startLevel5();
  if (!p_silo) {
    std::fprintf(stderr, "bench_world_hash: level 5 did not begin\n");
    levels.shutDown();
    game.shutDown();
    return 1;
  }
  qxbench::CirclingPlayer player(p_silo);
  for (int i = 0; i < WARM_UP_FRAMES; i++) {
    player();
    qxbench::playFrame();
  }

  std::vector<double> digest_us, copy_us, frame_us, objects, particles;
  int in_flight = 0;
  int unstable = 0;  // frames whose digests disagreed with each other: there should be none
  std::uint64_t sink = 0;
  qx::WorldManager& world = qx::WorldManager::getInstance();
  for (int i = 0; i < frames; i++) {
    player();
    frame_us.push_back(qxbench::playFrame() * 1000.0);
    if (countOf("missile") == 0) continue;
    in_flight++;
    const qx::WorldDigest first = qx::digestWorld();
    objects.push_back(static_cast<double>(first.objects.size()));
    particles.push_back(first.particles);
    digest_us.push_back(burstUs(burst, [&] {
      qx::WorldDigest d = qx::digestWorld();
      unstable += d.hash != first.hash;
      sink += d.hash;
    }));
    copy_us.push_back(burstUs(burst, [&] { sink += world.getAllObjects(true).getCount(); }));
  }
  if (digest_us.empty()) {
    std::fprintf(stderr, "bench_world_hash: no frame had a missile in flight\n");
    levels.shutDown();
    game.shutDown();
    return 1;
  }

  const double digest = median(digest_us);
  const double whole_frame = median(frame_us);
  std::printf(
      "level 5, a missile in flight in %d of %d frames; digests measured in those frames, %d "
      "in a row each\n",
      in_flight, frames, burst);
  std::printf(
      "  hashed per digest: %.0f objects with ids (median; %.0f to %.0f), %.0f particles "
      "(median; %.0f to %.0f), %d objects in the world's list at the end\n",
      median(objects), *std::min_element(objects.begin(), objects.end()),
      *std::max_element(objects.begin(), objects.end()), median(particles),
      *std::min_element(particles.begin(), particles.end()),
      *std::max_element(particles.begin(), particles.end()), world.getAllObjects(true).getCount());
  std::printf("  digestWorld():               %8.2f us (median over frames)\n", digest);
  std::printf("    of which the list copy:    %8.2f us (getAllObjects(true) alone)\n",
              median(copy_us));
  std::printf("  the frame's step, update, draw: %6.2f us (median over all frames)\n", whole_frame);
  std::printf(
      "  a digest costs %.2f%% of the frame's work; %d digests disagreed with their "
      "frame's first (checksum %llu)\n",
      100.0 * digest / whole_frame, unstable, static_cast<unsigned long long>(sink % 1000));

  levels.shutDown();
  game.shutDown();
  return unstable == 0 ? 0 : 1;
}
