/*
 * Moves the wall by counting: m_slowdown_count spaces out the moves, and m_travel holds how many
 * cells remain to the right, so the direction flips at 0 and at m_range without the start position
 * being stored.
 */
#include "game/MovingWall.h"

#include "engine/events/Event.h"
#include "game/typeNames.h"

MovingWall::MovingWall(int width, int height, qx::Vector position, int range, int slowdown)
    : Wall(width, height, position),
      m_moving_left(false),
      m_travel(range),
      m_range(range),
      m_slowdown(slowdown),
      m_slowdown_count(0) {
  setType(WALL_TYPE);
  registerInterest(qx::STEP_EVENT);
}

void MovingWall::advance() {
  if (m_slowdown_count < m_slowdown) {
    m_slowdown_count++;
    return;
  }
  m_slowdown_count = 0;
  qx::Vector position = getPosition();
  if (!m_moving_left) {
    setPosition(qx::Vector(position.getX() + 1, position.getY()));
    // With range 5, five moves right take m_travel from 5 to 0, and five moves left bring it back.
    if (--m_travel <= 0) m_moving_left = true;
  } else {
    setPosition(qx::Vector(position.getX() - 1, position.getY()));
    if (++m_travel >= m_range) m_moving_left = false;
  }
}

int MovingWall::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() != qx::STEP_EVENT) return 0;
  advance();
  return 1;
}

int MovingWall::draw() {
  advance();
  return Wall::draw();
}
