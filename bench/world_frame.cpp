// The world's share of a frame: milliseconds per WorldManager::update() and per draw() walk
// for 1,000, 10,000 and 100,000 active objects moving at half a cell per step in a world with
// one object per 16 cells, a third each HARD, SOFT and SPECTRAL. The same scene is then moved
// with every move checked against every solid object (no grid), to show what the grid buys.
// Figures are medians over the frames run. Usage: bench_world_frame [frames]
#include <algorithm>
#include <chrono>
#include <cmath>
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

// Turns back into the world when it leaves it.
class Drifter : public qx::Object {
 public:
  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() != qx::OUT_EVENT) return 0;
    Vector v = getVelocity();
    v.scale(-1);
    setVelocity(v);
    return 1;
  }

 private:
  using Vector = qx::Vector;
};

float worldSide(int count) {
  return std::ceil(std::sqrt(16.0f * count));
}

void populate(int count, unsigned seed) {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  world.startUp();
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

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  setenv("QUORVEX_LOG", "/dev/null", 0);
  qx::LogManager::getInstance().startUp();

  std::printf("%9s %8s %12s %12s %16s\n", "objects", "world", "update ms", "draw ms",
              "no-grid move ms");
  double ten_thousand = 0;
  for (int count : {1000, 10000, 100000}) {
    populate(count, 7);
    qx::WorldManager& world = qx::WorldManager::getInstance();
    world.update();  // settle: first contacts, caches

    double update_ms = medianMs(frames, [&] { world.update(); });
    double draw_ms = medianMs(frames, [&] { world.draw(); });

    // Without the grid every move costs a pass over all solid objects: at 100,000 objects one
    // frame would take minutes, so that size is not run.
    char brute[32] = "(not run)";
    if (count <= 10000) {
      std::snprintf(brute, sizeof(brute), "%.2f",
                    medianMs(count <= 1000 ? frames : 3, bruteForceUpdate));
    }
    if (count == 10000) ten_thousand = update_ms;
    std::printf("%9d %4.0fx%-4.0f %12.3f %12.3f %16s\n", count, worldSide(count), worldSide(count),
                update_ms, draw_ms, brute);
    if (count == 100000 && ten_thousand > 0) {
      std::printf("update cost 100,000 / 10,000 objects: %.1fx\n", update_ms / ten_thousand);
    }
    world.shutDown();
  }
  qx::LogManager::getInstance().shutDown();
  return 0;
}
