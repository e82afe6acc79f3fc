/*
 * Starts path events as not found, so success must be set explicitly.
 */
#include "engine/events/EventPath.h"

namespace qx {

EventPath::EventPath() : m_status(PATH_NOT_FOUND) {
  setType(PATH_EVENT);
}

}  // namespace qx
