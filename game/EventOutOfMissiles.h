// Raised by the silo when a missile is gone and none are left; the target fires its laser.
#pragma once

#include <string>

#include "engine/events/Event.h"

inline const std::string OUT_OF_MISSILES_EVENT = "missileOut";

class EventOutOfMissiles : public qx::Event {
 public:
  EventOutOfMissiles();
};
