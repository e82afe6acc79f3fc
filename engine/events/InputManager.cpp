#include "engine/events/InputManager.h"

#include "engine/events/Event.h"

namespace qx {

InputManager::InputManager() { setType("InputManager"); }

InputManager& InputManager::getInstance() {
  static InputManager instance;
  return instance;
}

bool InputManager::isValid(std::string event_type) const {
  return event_type == KEYBOARD_EVENT || event_type == MOUSE_EVENT;
}

}  // namespace qx
