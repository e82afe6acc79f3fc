#include "game/Wall.h"

#include <algorithm>
#include <cmath>

#include "engine/core/LogManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/world/WorldManager.h"
#include "game/typeNames.h"

namespace {

// The cells from `start` (truncated, as the wall has always counted its corner) for `length`
// cells (truncated) that lie within [low, high): first and one past the last. Empty when none
// do, or when a value is not a number. Worked out in doubles, so that a far-off or huge box
// never overflows an int, and a box larger than the window costs no more than the window.
struct Span {
  int first = 0;
  int end = 0;
};
Span visibleSpan(float start, float length, float low, float high) {
  const double from = std::max(std::trunc(static_cast<double>(start)), std::floor(double{low}));
  const double to = std::min(std::trunc(static_cast<double>(start)) + std::trunc(double{length}),
                             std::ceil(double{high}));
  if (!(from < to)) return {};
  return {static_cast<int>(from), static_cast<int>(to)};
}

}  // namespace

Wall::Wall(int width, int height, qx::Vector position) {
  setType(WALL_TYPE);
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
  // The box, which is the wall's size, is what a watcher's copy of the wall knows of it: any
  // size a server sends. Only the cells in view are drawn.
  const qx::Box view = qx::WorldManager::getInstance().getView();
  const Span columns =
      visibleSpan(getPosition().getX(), getBox().getHorizontal(), view.getCorner().getX(),
                  view.getCorner().getX() + view.getHorizontal());
  const Span rows =
      visibleSpan(getPosition().getY(), getBox().getVertical(), view.getCorner().getY(),
                  view.getCorner().getY() + view.getVertical());
  for (int i = rows.first; i < rows.end; i++) {
    for (int j = columns.first; j < columns.end; j++) {
      if (display.drawCharacter(qx::Vector(static_cast<float>(j), static_cast<float>(i)), m_char,
                                qx::WHITE, 0) != 0) {
        qx::LogManager::getInstance().writeLog("Failed to draw wall");
        return -1;
      }
    }
  }
  return 0;
}
