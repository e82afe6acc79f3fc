// A wall that slides back and forth horizontally: `range` cells to the right of its start and
// back, one cell per `slowdown` + 1 ticks. It ticks twice a frame (on its step and before it is
// drawn), and only while active, so it stands still between its level's plays.
#pragma once

#include "game/Wall.h"

class MovingWall : public Wall {
 public:
  MovingWall(int width, int height, qx::Vector position, int range, int slowdown);
  // One tick of the motion: a move after `slowdown` skipped ticks. Moves without collision tests.
  void advance();
  int eventHandler(const qx::Event* p_e) override;
  int draw() override;

  bool isMovingLeft() const { return m_moving_left; }
  int getTravel() const { return m_travel; }

 private:
  bool m_moving_left;
  int m_travel;
  int m_range;
  int m_slowdown;
  int m_slowdown_count;
};
