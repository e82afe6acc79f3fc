// Raised by every missile as it is destroyed; the silo may fire again.
#pragma once

#include <string>

#include "engine/events/Event.h"

inline const std::string MISSILE_DESTROYED_EVENT = "missileDestroyed";

class EventMissileDestroyed : public qx::Event {
 public:
  EventMissileDestroyed();
};
