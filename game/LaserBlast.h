// How a game is lost: the target's laser flies in a straight line at one cell per step towards
// where the silo stood when it was fired, through walls. When it ends (at the silo or outside
// the world) it clears the play field, sends the game back to the first level and brings up the
// game-over picture.
#pragma once

#include "engine/world/Object.h"

class LaserBlast : public qx::Object {
 public:
  explicit LaserBlast(qx::Vector start);
  ~LaserBlast() override;
  int eventHandler(const qx::Event* p_e) override;
};
