// A missile fired by the silo. It flies at half a cell per step and keeps steering towards the
// mouse pointer, its sprite facing the pointer, puffing a white trail. It dies on a wall, on the
// target (which clears the level) or outside the world, and leaves an explosion.
#pragma once

#include <string>

#include "engine/world/Object.h"

const float MISSILE_SPEED = 0.5f;
const int TRAIL_STEPS = 3;

// The sprite label for a missile whose pointer lies at `degrees` (y downwards, so positive
// angles point down); an empty label for an angle that is not a number.
std::string missileSpriteForAngle(double degrees);
// The sprite label for a missile at `from` facing the pointer at `pointer`.
std::string missileSpriteFacing(qx::Vector from, qx::Vector pointer);
// A missile's velocity when it leaves `from` for `target`: half a cell per step, or none when
// the two are the same cell.
qx::Vector launchVelocity(qx::Vector from, qx::Vector target);
// One step of steering for a missile at `position` flying at `velocity`: a tenth of the way
// towards the pointer blended in, at half a cell per step.
qx::Vector steerTowards(qx::Vector position, qx::Vector velocity, qx::Vector pointer);

class Missile : public qx::Object {
 public:
  // Starts 3 cells above the silo and heads for the target, both in world cells.
  Missile(qx::Vector silo_position, qx::Vector target);
  // Tells the silo and leaves an explosion.
  ~Missile() override;
  int eventHandler(const qx::Event* p_e) override;

  qx::Vector getTarget() const { return m_target; }
  int getTrailCountdown() const { return m_trail_countdown; }

 private:
  // Turns a tenth of the way towards the pointer, keeping the speed.
  void steer();
  // Shows the sprite that faces the pointer.
  void turn();
  void trail();
  void collide(const qx::Event* p_e);

  qx::Vector m_target;
  int m_trail_countdown;
};
