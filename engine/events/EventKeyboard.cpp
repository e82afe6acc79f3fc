/*
 * Builds keyboard events whose key and action stay undefined until the sender sets both; the
 * virtual getters read the same fields as the const ones.
 */
#include "engine/events/EventKeyboard.h"

namespace qx {

EventKeyboard::EventKeyboard()
    : m_key_val(Keyboard::UNDEFINED_KEY), m_keyboard_action(UNDEFINED_KEYBOARD_ACTION) {
  setType(KEYBOARD_EVENT);
}

void EventKeyboard::setKey(Keyboard::Key key) {
  m_key_val = key;
}
Keyboard::Key EventKeyboard::getKey() {
  return m_key_val;
}
void EventKeyboard::setKeyboardAction(EventKeyboardAction action) {
  m_keyboard_action = action;
}
EventKeyboardAction EventKeyboard::getKeyboardAction() {
  return m_keyboard_action;
}

}  // namespace qx
