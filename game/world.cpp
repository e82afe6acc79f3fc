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

qx::Vector screenCentre() {
  const qx::DisplayManager& display = qx::DisplayManager::getInstance();
  return qx::Vector(static_cast<float>(display.getHorizontalChars() / 2),
                    static_cast<float>(display.getVerticalChars() / 2));
}
