// Raised by the silo right after it fired a missile; the missiles view counts it.
#pragma once

#include <string>

#include "engine/events/Event.h"

inline const std::string MISSILE_FIRED_EVENT = "missileFired";

class EventMissileFired : public qx::Event {
 public:
  EventMissileFired();
};
