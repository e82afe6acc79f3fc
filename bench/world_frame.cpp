// The world's share of a frame: milliseconds per WorldManager::update() and per draw() walk
// for 1,000, 10,000 and 100,000 active objects moving at half a cell per step in a world with
// one object per 16 cells, a third each HARD, SOFT and SPECTRAL. The same scene is then moved
// with every move checked against every solid object (no grid), to show what the grid buys.
// Figures are medians over the frames run; "cpu" is the thread's own time in the same frames,
// which a busy machine disturbs less than the clock on the wall. "moving" counts the objects
// in the world with a velocity, "moved" those whose position changed in the last frame (a
// drifter blocked by a HARD one turns back and moves again the frame after). The last line compares
// 100,000 with 10,000 objects. Usage: bench_world_frame [frames [object counts...]]
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "engine/Quorvex.h"

namespace {

using qxbench::median;
using qxbench::msSince;
using qxbench::SteadyClock;

// Turns back when it leaves the world, and when it runs into a HARD object while HARD itself
// (the move is blocked then), so that every drifter keeps moving.
class Drifter : public qx::Object {
 public:
  int eventHandler(const qx::Event* p_e) override {
    std::string type = p_e->getType();
    if (type == qx::COLLISION_EVENT) {
      auto p_c = static_cast<const qx::EventCollision*>(p_e);
      if (p_c->getObject1() != this || getSolidness() != qx::HARD ||
          p_c->getObject2()->getSolidness() != qx::HARD)
        return 0;
    } else if (type != qx::OUT_EVENT) {
      return 0;
    }
    qx::Vector v = getVelocity();
    v.scale(-1);
    setVelocity(v);
    return 1;
  }
};

float worldSide(int count) {
  return std::ceil(std::sqrt(16.0f * count));
}

void populate(int count, unsigned seed) {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  qxbench::mustStart(world.startUp(), "world manager");
  float side = worldSide(count);
  world.setBoundary(qx::Box(qx::Vector(0, 0), side, side));
  world.setView(qx::Box(qx::Vector(0, 0), 80, 24));
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> where(0.5f, side - 0.5f);
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
  const qx::Solidness kinds[] = {qx::HARD, qx::SOFT, qx::SPECTRAL};
  for (int i = 0; i < count; i++) {
    auto* p_o = new Drifter;
    p_o->setType("Drifter");
    p_o->setSolidness(kinds[i % 3]);
    p_o->setPosition(qx::Vector(where(random), where(random)));
    float a = angle(random);
    p_o->setVelocity(qx::Vector(0.5f * std::cos(a), 0.5f * std::sin(a)));
  }
}

double threadMs() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Timing {
  double wall_ms;
  double cpu_ms;
};

// Median wall and thread time of `rounds` calls of `work`.
template <typename Work>
Timing time(int rounds, Work work) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < rounds; i++) {
    double cpu_start = threadMs();
    auto start = SteadyClock::now();
    work();
    wall.push_back(msSince(start));
    cpu.push_back(threadMs() - cpu_start);
  }
  return {median(wall), median(cpu)};
}

// Moves every active object as update() does, but finds contacts by testing every solid
// object instead of asking the grid. Collision handling itself is left out, which only
// flatters this baseline.
void bruteForceUpdate() {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  qx::ObjectList movers = world.getAllObjects();
  qx::ObjectList solids = world.getSceneGraph().solidObjects();
  for (qx::ObjectListIterator li(&movers); !li.isDone(); li.next()) {
    qx::Object* p_o = li.currentObject();
    qx::Vector next = p_o->predictPosition();
    bool blocked = false;
    if (p_o->isSolid()) {
      qx::Box box = qx::getWorldBox(p_o, next);
      for (qx::ObjectListIterator si(&solids); !si.isDone(); si.next()) {
        qx::Object* p_other = si.currentObject();
        if (p_other == p_o || !qx::boxIntersectsBox(qx::getWorldBox(p_other), box)) continue;
        if (p_o->getSolidness() == qx::HARD && p_other->getSolidness() == qx::HARD) blocked = true;
      }
    }
    if (!blocked) p_o->setPosition(next);
  }
}

int countMoving(const qx::ObjectList& objects) {
  int moving = 0;
  for (qx::ObjectListIterator li(&objects); !li.isDone(); li.next())
    moving += li.currentObject()->getSpeed() > 0;
  return moving;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  std::vector<int> counts;
  for (int i = 2; i < argc; i++) counts.push_back(std::max(1, std::atoi(argv[i])));
  if (counts.empty()) counts = {1000, 10000, 100000};
  setenv("QUORVEX_LOG", "/dev/null", 0);
  qxbench::mustStart(qx::LogManager::getInstance().startUp(), "log manager");

  std::printf("%9s %10s %8s %8s %10s %10s %9s %16s\n", "objects", "world", "moving", "moved",
              "update ms", "(cpu ms)", "draw ms", "no-grid move ms");
  double update_ms[2] = {0, 0}, update_cpu_ms[2] = {0, 0};  // at 10,000 and 100,000
  for (int count : counts) {
    populate(count, 7);
    qx::WorldManager& world = qx::WorldManager::getInstance();
    world.update();  // settle: first contacts, caches

    Timing update = time(frames, [&] { world.update(); });
    Timing draw = time(frames, [&] { world.draw(); });

    // One more frame, to count the objects it really moves.
    qx::ObjectList all = world.getAllObjects();
    std::vector<qx::Vector> before;
    for (qx::ObjectListIterator li(&all); !li.isDone(); li.next())
      before.push_back(li.currentObject()->getPosition());
    world.update();
    int moved = 0;
    for (int i = 0; i < all.getCount(); i++) moved += all[i]->getPosition() != before[i];

    // Without the grid every move costs a pass over all solid objects: at 100,000 objects one
    // frame would take minutes, so that size is not run.
    char brute[32] = "(not run)";
    if (count <= 10000) {
      std::snprintf(brute, sizeof(brute), "%.2f",
                    time(count <= 1000 ? frames : 3, bruteForceUpdate).wall_ms);
    }
    if (count == 10000 || count == 100000) {
      update_ms[count == 100000] = update.wall_ms;
      update_cpu_ms[count == 100000] = update.cpu_ms;
    }
    char side[24];
    std::snprintf(side, sizeof(side), "%.0fx%.0f", worldSide(count), worldSide(count));
    std::printf("%9d %10s %8d %8d %10.3f %10.3f %9.3f %16s\n", count, side, countMoving(all), moved,
                update.wall_ms, update.cpu_ms, draw.wall_ms, brute);
    world.shutDown();
  }
  if (update_ms[0] > 0 && update_ms[1] > 0) {
    std::printf("update 100,000 / 10,000 objects: %.1fx (cpu %.1fx)\n", update_ms[1] / update_ms[0],
                update_cpu_ms[1] / update_cpu_ms[0]);
  }
  qx::LogManager::getInstance().shutDown();
  return 0;
}
