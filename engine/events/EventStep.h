// Sent once per frame by the game loop to every active object registered for "qx-step".
#pragma once

#include "engine/events/Event.h"

namespace qx {

class EventStep : public Event {
 public:
  explicit EventStep(int step_count = 0);

  int getStepCount() const { return m_step_count; }
  void setStepCount(int step_count) { m_step_count = step_count; }

 private:
  int m_step_count;
};

}  // namespace qx
