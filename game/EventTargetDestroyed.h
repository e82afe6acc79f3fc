// Raised by a target as it is destroyed; the silo holds fire until the next level.
#pragma once

#include <string>

#include "engine/events/Event.h"

inline const std::string TARGET_DESTROYED_EVENT = "targetDestroyed";

class EventTargetDestroyed : public qx::Event {
 public:
  EventTargetDestroyed();
};
