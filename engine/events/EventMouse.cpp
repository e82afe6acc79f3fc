/*
 * Starts mouse events with action and button undefined until the sender sets them.
 */
#include "engine/events/EventMouse.h"

namespace qx {

EventMouse::EventMouse()
    : m_mouse_action(UNDEFINED_MOUSE_ACTION), m_mouse_button(Mouse::UNDEFINED_MOUSE_BUTTON) {
  setType(MOUSE_EVENT);
}

}  // namespace qx
