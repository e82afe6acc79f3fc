// A watcher's world mirror fed what a server sends: the input is one message from the server
// (a run of frame, update, create, change, delete, particle, sound, background and game-over
// records). Whatever the bytes:
// - nothing is read past the message, and nothing takes room beyond its limits (a forged length
//   or count would make the sanitizer report it);
// - every object made is a copy that does nothing of its own: spectral, with no interests;
// - the world can then be drawn (headless) and moved for a frame.
// Each input starts from an empty world.
//
// Seeds: messages as a served game writes them, each opening the watch with its format, written
// by tools/mirror_seeds.cpp (seeds_mirror) with the engine's own record writers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/LogManager.h"
#include "engine/extras/Particle.h"
#include "engine/extras/ViewObject.h"
#include "engine/extras/WorldMirror.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/ObjectList.h"
#include "engine/world/WorldManager.h"
#include "tests/fuzz/fuzz_world.h"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "mirror_fuzz: %s\n", what);
  std::abort();
}

bool setUp() {
  qxfuzz::startWorldWithShip(0);
  qx::WorldMirror::registerType("Ship", [] { return new qx::Object; });
  qx::WorldMirror::registerType("Score", [] { return new qx::ViewObject; });
  qx::WorldMirror::registerType("Refused", []() -> qx::Object* { return nullptr; });
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = setUp();
  (void)ready;
  qx::WorldManager& world = qx::WorldManager::getInstance();
  auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::WATCH);
  p_mirror->apply(reinterpret_cast<const char*>(data), static_cast<int>(size));

  qx::ObjectList all = world.getAllObjects(true);
  for (int i = 0; i < all.getCount(); i++) {
    qx::Object* p_object = all[i];
    if (p_object == p_mirror || dynamic_cast<qx::Particle*>(p_object) != nullptr) continue;
    require(p_object->getSolidness() == qx::SPECTRAL, "a copy that collides");
    require(p_object->getEventCount() == 0, "a copy with interests");
  }
  world.draw();
  world.update();
  world.markForDelete(world.getAllObjects(true));
  world.update();
  return 0;
}
