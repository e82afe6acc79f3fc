// The player's piece at the bottom centre of the world: owns the reticle, fires one missile at
// a time towards a left click, counts the missiles left for the whole game (20), holds fire
// between a hit and the next level, and quits the game on Q.
#pragma once

#include "engine/world/Object.h"

class Reticle;

const int MISSILES_PER_GAME = 20;

// Where the silo stands: the bottom centre of the world, 3 rows up. It never moves.
qx::Vector siloHome();

class MissileSilo : public qx::Object {
 public:
  MissileSilo();
  // Takes the reticle with it.
  ~MissileSilo() override;
  int eventHandler(const qx::Event* p_e) override;
  // Fires towards `target` (world cells) unless a missile is in flight, none are left or the
  // silo holds fire.
  void fire(qx::Vector target);

  bool isMissileInFlight() const { return m_missile_in_flight; }
  int getMissilesLeft() const { return m_missiles_left; }
  bool isHoldingFire() const { return m_hold_fire; }
  Reticle* getReticle() const { return m_p_reticle; }

 private:
  Reticle* m_p_reticle;
  bool m_missile_in_flight;
  int m_missiles_left;
  bool m_hold_fire;
};
