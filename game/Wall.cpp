#include "game/Wall.h"

#include "engine/core/LogManager.h"
#include "engine/display/DisplayManager.h"

Wall::Wall(int width, int height, qx::Vector position) {
  setType("Wall");
  m_width = width;
  m_height = height;
  m_start_position = position;
  setPosition(position);
  setSolidness(qx::HARD);
  setBox(qx::Box(qx::Vector(0, 0), static_cast<float>(width), static_cast<float>(height)));
  m_char = '#';
}

int Wall::draw() {
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  // The box, which is the wall's size, is what a watcher's copy of the wall knows of it.
  int x0 = static_cast<int>(getPosition().getX());
  int y0 = static_cast<int>(getPosition().getY());
  int width = static_cast<int>(getBox().getHorizontal());
  int height = static_cast<int>(getBox().getVertical());
  for (int i = y0; i < y0 + height; i++) {
    for (int j = x0; j < x0 + width; j++) {
      if (display.drawCharacter(qx::Vector(static_cast<float>(j), static_cast<float>(i)), m_char,
                                qx::WHITE, 0) != 0) {
        qx::LogManager::getInstance().writeLog("Failed to draw wall");
        return -1;
      }
    }
  }
  return 0;
}
