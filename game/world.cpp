/*
 * Forwards the game's questions about the world and the window to the engine's singletons, keeping
 * no state here, so an answer holds for the moment of the call.
 */
#include "game/world.h"

#include "engine/display/DisplayManager.h"
#include "engine/world/WorldManager.h"

bool worldRunning() {
  return qx::WorldManager::getInstance().isStarted();
}

float worldWidth() {
  return qx::WorldManager::getInstance().getBoundary().getHorizontal();
}

float worldHeight() {
  return qx::WorldManager::getInstance().getBoundary().getVertical();
}

qx::Object* firstOfType(const std::string& type) {
  qx::ObjectList found = qx::WorldManager::getInstance().objectsOfType(type);
  return found.isEmpty() ? nullptr : found[0];
}

qx::Vector screenCentre() {
  const qx::DisplayManager& display = qx::DisplayManager::getInstance();
  // Integer division drops a half cell: 81 by 25 gives (40, 12).
  return qx::Vector(static_cast<float>(display.getHorizontalChars() / 2),
                    static_cast<float>(display.getVerticalChars() / 2));
}
