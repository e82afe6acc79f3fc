// A mouse click, a held button or a move, sent by the input manager. The position is in
// character cells counted from the view's corner.
#pragma once

#include <cstdint>

#include "engine/events/Event.h"
#include "engine/world/Vector.h"

namespace qx {

namespace Mouse {
enum Button : std::int32_t {
  UNDEFINED_MOUSE_BUTTON = -1,
  LEFT,
  RIGHT,
  MIDDLE,
};
}  // namespace Mouse

enum EventMouseAction : std::int32_t {
  UNDEFINED_MOUSE_ACTION = -1,
  CLICKED,  // a button went down
  PRESSED,  // a button is being held; sent every frame while it is
  MOVED,    // the mouse moved
};

class EventMouse : public Event {
 public:
  EventMouse();

  EventMouseAction getMouseAction() const { return m_mouse_action; }
  void setMouseAction(EventMouseAction action) { m_mouse_action = action; }
  Mouse::Button getMouseButton() const { return m_mouse_button; }
  void setMouseButton(Mouse::Button button) { m_mouse_button = button; }
  Vector getMousePosition() const { return m_mouse_xy; }
  void setMousePosition(Vector position) { m_mouse_xy = position; }

 private:
  EventMouseAction m_mouse_action;
  Mouse::Button m_mouse_button;
  Vector m_mouse_xy;
};

}  // namespace qx
