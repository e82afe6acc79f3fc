// Creating and deleting objects in bulk: with 10,000 objects of one type alive, create 1,000
// more of that type in one frame, mark 1,000 for deletion, and run the update that deletes
// them. Prints milliseconds for each, as the median over several rounds.
// Usage: bench_world_churn [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/timing.h"
#include "engine/Quorvex.h"

namespace {

using qxbench::median;
using qxbench::medianMs;
using qxbench::msSince;
using qxbench::SteadyClock;

class Rock : public qx::Object {
 public:
  explicit Rock(qx::Vector where) {
    setType("Rock");
    setPosition(where);
  }
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  setenv("QUORVEX_LOG", "/dev/null", 0);
  qxbench::mustStart(qx::LogManager::getInstance().startUp(), "log manager");
  qx::WorldManager& world = qx::WorldManager::getInstance();
  qxbench::mustStart(world.startUp(), "world manager");
  world.setBoundary(qx::Box(qx::Vector(0, 0), 400, 400));
  world.setView(qx::Box(qx::Vector(0, 0), 80, 24));

  std::mt19937 random(11);
  std::uniform_real_distribution<float> where(0.5f, 399.5f);
  for (int i = 0; i < 10000; i++) new Rock(qx::Vector(where(random), where(random)));

  std::vector<double> create_ms, mark_ms, delete_ms;
  for (int round = 0; round < rounds; round++) {
    auto start = SteadyClock::now();
    for (int i = 0; i < 1000; i++) new Rock(qx::Vector(where(random), where(random)));
    create_ms.push_back(msSince(start));

    // Mark 1,000 spread over the whole population, oldest and newest alike.
    qx::ObjectList rocks = world.objectsOfType("Rock");
    start = SteadyClock::now();
    for (int i = 0; i < rocks.getCount() && i / 11 < 1000; i += 11) world.markForDelete(rocks[i]);
    mark_ms.push_back(msSince(start));

    start = SteadyClock::now();
    world.update();
    delete_ms.push_back(msSince(start));
  }
  std::printf("objects alive:                   %d\n", world.objectsOfType("Rock").getCount());
  std::printf("create 1,000 in one frame:       %.3f ms\n", median(create_ms));
  std::printf("mark 1,000 for deletion:         %.3f ms\n", median(mark_ms));
  std::printf("update that deletes the 1,000:   %.3f ms\n", median(delete_ms));
  world.shutDown();
  qx::LogManager::getInstance().shutDown();
  return 0;
}
