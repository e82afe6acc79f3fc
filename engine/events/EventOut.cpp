/*
 * Marks the event as OUT_EVENT, the only thing it carries.
 */
#include "engine/events/EventOut.h"

namespace qx {

EventOut::EventOut() {
  setType(OUT_EVENT);
}

}  // namespace qx
