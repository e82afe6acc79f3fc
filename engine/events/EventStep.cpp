/*
 * Stores the given step count under the STEP_EVENT type.
 */
#include "engine/events/EventStep.h"

namespace qx {

EventStep::EventStep(int step_count) : m_step_count(step_count) {
  setType(STEP_EVENT);
}

}  // namespace qx
