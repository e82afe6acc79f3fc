// A level's target: the missiles' goal and the player's clock. It counts down 1815 steps
// (55 seconds), looks more agitated at 1210 and 453 steps left, and fires a laser blast at the
// silo when the count reaches 0 or when the silo is out of missiles. The core hum plays while a
// target exists.
#pragma once

#include "engine/world/Object.h"
#include "game/timebase.h"

const int TARGET_FASTER_AT = 1210;
const int TARGET_FASTEST_AT = 453;

class Target : public qx::Object {
 public:
  explicit Target(qx::Vector position);
  // Silences the hum and tells the silo to hold fire.
  ~Target() override;
  int eventHandler(const qx::Event* p_e) override;

  int getCountdown() const { return m_countdown; }

 private:
  int m_countdown;
};
