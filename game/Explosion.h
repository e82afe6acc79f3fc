// The picture left where a missile dies (and scattered over the win screen). It removes
// itself after as many steps as its sprite has frames.
#pragma once

#include "engine/world/Object.h"

class Explosion : public qx::Object {
 public:
  // The creator places it.
  Explosion();
  int eventHandler(const qx::Event* p_e) override;

  int getTimeToLive() const { return m_time_to_live; }

 private:
  int m_time_to_live;
};
