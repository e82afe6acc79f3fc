/*
 * Starts the world manager, then gives it one box at the origin as both boundary and view.
 */
#include "tests/support/world.h"

#include "engine/world/WorldManager.h"

namespace qxtest {

void startWorld(float width, float height) {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  world.startUp();
  qx::Box screen(qx::Vector(0, 0), width, height);
  world.setBoundary(screen);
  world.setView(screen);
}

}  // namespace qxtest
