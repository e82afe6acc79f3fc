/*
 * Moves the tag in and marks the event as VIEW_EVENT.
 */
#include "engine/events/EventView.h"

namespace qx {

EventView::EventView(std::string tag, int value, bool delta)
    : m_tag(std::move(tag)), m_value(value), m_delta(delta) {
  setType(VIEW_EVENT);
}

}  // namespace qx
