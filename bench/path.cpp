// Path searches run to completion, timed with the engine's search (a heap of open nodes, a state
// per node) and with the plain reference the tests keep (open and closed lists scanned linearly),
// in the same run: an empty 80x24 world, a walled 80x24 level, and random worlds with a quarter
// of their cells HARD (the largest 400x400), and an empty 400x400 world. Then 100 searches started
// in one frame and run by the path manager with a 30 ms budget a frame, as the game loop of a 33 ms
// frame gives it. Usage: bench_path [reference_cap_seconds]   (default 60; a longer reference run
// is cut off)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/timing.h"
#include "engine/Quorvex.h"
#include "engine/world/PathFind.h"
#include "engine/world/PathManager.h"
#include "tests/world/ReferencePathFind.h"

namespace {

using qxbench::median;
using qxbench::msSince;
using qxbench::SteadyClock;

struct Cell {
  int x;
  int y;
};

// A world of whole-cell HARD blocks. Its objects are deleted when the world is shut down.
struct World {
  int width;
  int height;
  std::vector<bool> blocked;  // [y * width + x]
  bool isBlocked(int x, int y) const { return blocked[static_cast<size_t>(y) * width + x]; }
};

void build(const World& w) {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  qxbench::mustStart(world.startUp(), "world manager");
  qx::Box boundary(qx::Vector(0, 0), static_cast<float>(w.width), static_cast<float>(w.height));
  world.setBoundary(boundary);
  world.setView(boundary);
  for (int y = 0; y < w.height; y++) {
    for (int x = 0; x < w.width; x++) {
      if (!w.isBlocked(x, y)) continue;
      auto* p_wall = new qx::Object;
      p_wall->setType("Wall");
      p_wall->setPosition(qx::Vector(static_cast<float>(x), static_cast<float>(y)));
    }
  }
}

World emptyWorld(int width, int height) {
  return World{width, height, std::vector<bool>(static_cast<size_t>(width) * height, false)};
}

// Three walls across the level, each with a gap of three cells at a different height.
World walledLevel() {
  World w = emptyWorld(80, 24);
  struct Wall {
    int x;
    int gap;
  };
  for (Wall wall : {Wall{20, 19}, Wall{40, 2}, Wall{60, 11}}) {
    for (int y = 0; y < 24; y++)
      if (y < wall.gap || y > wall.gap + 2) w.blocked[static_cast<size_t>(y) * 80 + wall.x] = true;
  }
  return w;
}

World randomWorld(int side, unsigned seed, Cell start, Cell goal) {
  World w = emptyWorld(side, side);
  std::mt19937 random(seed);
  std::bernoulli_distribution hard(0.25);
  for (size_t i = 0; i < w.blocked.size(); i++) w.blocked[i] = hard(random);
  w.blocked[static_cast<size_t>(start.y) * side + start.x] = false;
  w.blocked[static_cast<size_t>(goal.y) * side + goal.x] = false;
  return w;
}

qx::Vector at(Cell c) {
  return qx::Vector(static_cast<float>(c.x), static_cast<float>(c.y));
}

struct Result {
  int status = -1;  // -1: cut off before the end
  int expanded = 0;
  int waypoints = 0;
  double ms = 0;
};

template <typename Search>
Result runOnce(qx::Object* p_mover, Cell goal, double cap_ms) {
  auto start = SteadyClock::now();
  Search search(p_mover, at(goal));
  Result r;
  int status = 1;
  for (int i = 0; status == 1; i++) {
    status = search.cycleOnce();
    // Look at the clock only now and then: it costs more than a step of the engine's search.
    if ((i & 1023) == 0 && msSince(start) > cap_ms) break;
  }
  r.ms = msSince(start);
  r.status = status == 1 ? -1 : status;
  r.expanded = search.getExpanded();
  r.waypoints = search.getPath().getCount();
  return r;
}

// The median over `rounds` runs (the last run's counts).
template <typename Search>
Result timed(qx::Object* p_mover, Cell goal, int rounds, double cap_ms) {
  std::vector<double> times;
  Result r;
  for (int i = 0; i < rounds; i++) {
    r = runOnce<Search>(p_mover, goal, cap_ms);
    times.push_back(r.ms);
    if (r.status < 0) break;
  }
  r.ms = median(times);
  return r;
}

void compare(const char* name, const World& w, Cell start, Cell goal, double cap_ms) {
  build(w);
  auto* p_mover = new qx::Object;
  p_mover->setPosition(at(start));
  int heap_rounds = w.width * w.height > 10000 ? 5 : 50;
  Result heap = timed<qx::PathFind>(p_mover, goal, heap_rounds, cap_ms);
  Result plain =
      timed<qxtest::ReferencePathFind>(p_mover, goal, w.width * w.height > 10000 ? 1 : 5, cap_ms);
  std::printf("%-22s %6d %7d %5d %11.3f %10.0f ", name, heap.status, heap.expanded, heap.waypoints,
              heap.ms, heap.expanded / heap.ms);
  if (plain.status < 0) {
    // Cut off: the reference's rate so far, and what the whole search would take at that rate
    // (an underestimate, as its steps slow down as its lists grow).
    double rate = plain.expanded / plain.ms;
    std::printf(
        "%12s %10.1f  cut off at %.0f s after %d nodes; at that rate >= %.0f s, ratio >= %.0fx\n",
        "-", rate, plain.ms / 1000, plain.expanded, heap.expanded / rate / 1000,
        heap.expanded / rate / heap.ms);
  } else {
    std::printf(
        "%12.3f %10.1f %8.1fx%s\n", plain.ms, plain.expanded / plain.ms, plain.ms / heap.ms,
        plain.status == heap.status && plain.expanded == heap.expanded ? "" : "  (MISMATCH)");
  }
  qx::WorldManager::getInstance().shutDown();
}

// 100 objects on free cells, each searching for a random free cell, all started in the same
// frame; then frames of cycle(budget) until every one has its result.
void frameOfSearches(const char* name, const World& w, unsigned seed, int budget_ms) {
  build(w);
  qx::PathManager& paths = qx::PathManager::getInstance();
  qxbench::mustStart(paths.startUp(), "path manager");
  std::mt19937 random(seed);
  auto freeCell = [&] {
    for (;;) {
      Cell c{std::uniform_int_distribution<int>(0, w.width - 1)(random),
             std::uniform_int_distribution<int>(0, w.height - 1)(random)};
      if (!w.isBlocked(c.x, c.y)) return c;
    }
  };
  std::vector<qx::Object*> movers;
  for (int i = 0; i < 100; i++) {
    auto* p_o = new qx::Object;
    p_o->setPosition(at(freeCell()));
    p_o->findPath(at(freeCell()));
    movers.push_back(p_o);
  }
  std::vector<double> cycle_ms;
  while (paths.getSearchCount() > 0 && cycle_ms.size() < 10000) {
    auto start = SteadyClock::now();
    paths.cycle(budget_ms);
    cycle_ms.push_back(msSince(start));
  }
  int following = 0;
  for (qx::Object* p_o : movers) following += p_o->getFollowPath();
  double worst = *std::max_element(cycle_ms.begin(), cycle_ms.end());
  // The last frame usually ends early, when the last search does.
  double full =
      cycle_ms.size() > 1 ? *std::min_element(cycle_ms.begin(), cycle_ms.end() - 1) : worst;
  std::printf(
      "%-22s budget %d ms: %zu frames, cycle max %.3f ms, min of full frames %.3f ms, "
      "%d of 100 found a path\n",
      name, budget_ms, cycle_ms.size(), worst, full, following);
  paths.shutDown();
  qx::WorldManager::getInstance().shutDown();
}

}  // namespace

int main(int argc, char** argv) {
  double cap_s = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60.0;
  setenv("QUORVEX_LOG", "/dev/null", 0);
  qxbench::mustStart(qx::LogManager::getInstance().startUp(), "log manager");

  std::printf("%-22s %6s %7s %5s %11s %10s %12s %10s %9s\n", "world", "status", "nodes", "path",
              "heap ms", "nodes/ms", "ref ms", "nodes/ms", "ratio");
  double cap_ms = cap_s * 1000;
  compare("empty 80x24", emptyWorld(80, 24), {1, 1}, {78, 22}, cap_ms);
  compare("walled 80x24", walledLevel(), {2, 12}, {77, 12}, cap_ms);
  for (int side : {100, 200, 400}) {
    Cell start{0, 0};
    Cell goal{side - 1, side - 1};
    char name[32];
    std::snprintf(name, sizeof(name), "random 25%% %dx%d", side, side);
    compare(name, randomWorld(side, 2024, start, goal), start, goal, cap_ms);
  }
  // Without objects the world's collision queries cost next to nothing, which leaves the two
  // ways of keeping the open and closed nodes to compare.
  compare("empty 400x400", emptyWorld(400, 400), {0, 0}, {399, 150}, cap_ms);

  std::printf("\n");
  frameOfSearches("walled 80x24", walledLevel(), 11, 30);
  frameOfSearches("random 25% 200x200", randomWorld(200, 2024, {0, 0}, {199, 199}), 11, 30);

  qx::LogManager::getInstance().shutDown();
  return 0;
}
