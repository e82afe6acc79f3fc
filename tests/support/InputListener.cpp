/*
 * Registers for keyboard and mouse events on construction and turns each one that arrives into a
 * Seen entry, which count() later searches.
 */
#include "tests/support/InputListener.h"

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"

namespace qxtest {

InputListener::InputListener() {
  registerInterest(qx::KEYBOARD_EVENT);
  registerInterest(qx::MOUSE_EVENT);
}

// Probe::eventHandler() is not called from here, so received, the journal and react are left
// alone. Other event types return 0 unrecorded.
int InputListener::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() == qx::KEYBOARD_EVENT) {
    auto p_k = static_cast<const qx::EventKeyboard*>(p_e);
    seen.push_back({true, p_k->getKey(), p_k->getKeyboardAction(), qx::Vector()});
    return 1;
  }
  if (p_e->getType() == qx::MOUSE_EVENT) {
    auto p_m = static_cast<const qx::EventMouse*>(p_e);
    seen.push_back({false, p_m->getMouseButton(), p_m->getMouseAction(), p_m->getMousePosition()});
    return 1;
  }
  return 0;
}

int InputListener::count(bool keyboard, int code, int action) const {
  int n = 0;
  for (const Seen& s : seen) n += s.keyboard == keyboard && s.code == code && s.action == action;
  return n;
}

}  // namespace qxtest
