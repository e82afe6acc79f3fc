// Handed by the world to an object that has just left the world's boundary.
#pragma once

#include "engine/events/Event.h"

namespace qx {

class EventOut : public Event {
 public:
  EventOut();
};

}  // namespace qx
