// Raised when a level-clear screen ends, after the next level has begun; the silo and the
// heads-up views start the level afresh.
#pragma once

#include <string>

#include "engine/events/Event.h"

inline const std::string LEVEL_CLEAR_EVENT = "levelClear";

class EventLevelClear : public qx::Event {
 public:
  EventLevelClear();
};
