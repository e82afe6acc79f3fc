// A key going down, going up, or being held, sent by the input manager.
#pragma once

#include <cstdint>

#include "engine/events/Event.h"

namespace qx {

namespace Keyboard {
// The engine's key codes. Which physical key gives which code is the input manager's table.
enum Key : std::int32_t {
  UNDEFINED_KEY = -1,
  SPACE,
  RETURN,
  ESCAPE,
  TAB,
  LEFTARROW,
  RIGHTARROW,
  UPARROW,
  DOWNARROW,
  PAUSE,
  MINUS,
  PLUS,
  TILDE,
  PERIOD,
  COMMA,
  SLASH,
  EQUAL,
  BACKSLASH,
  MULTIPLY,
  QUOTE,
  SEMICOLON,
  LEFTCONTROL,
  RIGHTCONTROL,
  LEFTSHIFT,
  RIGHTSHIFT,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  NUM1,
  NUM2,
  NUM3,
  NUM4,
  NUM5,
  NUM6,
  NUM7,
  NUM8,
  NUM9,
  NUM0,
  BACKSPACE,
  RESERVED_73,  // no key produces it
  LEFTBRACKET,
  RIGHTBRACKET,
  RESERVED_76,  // no key produces it; its text is "`"
  HYPHEN,       // the main keyboard's minus key (MINUS is the keypad's)
};
}  // namespace Keyboard

enum EventKeyboardAction : std::int32_t {
  UNDEFINED_KEYBOARD_ACTION = -1,
  KEY_PRESSED,   // the key went down
  KEY_RELEASED,  // the key went up
  KEY_DOWN,      // the key is being held; sent every frame while it is
};

class EventKeyboard : public Event {
 public:
  EventKeyboard();

  // The accessors a derived keyboard event may override, with these signatures.
  virtual void setKey(Keyboard::Key key);
  virtual Keyboard::Key getKey();
  virtual void setKeyboardAction(EventKeyboardAction action);
  virtual EventKeyboardAction getKeyboardAction();
  // The stored values, for handlers that hold the event as const (as eventHandler gets it).
  Keyboard::Key getKey() const { return m_key_val; }
  EventKeyboardAction getKeyboardAction() const { return m_keyboard_action; }

 private:
  Keyboard::Key m_key_val;
  EventKeyboardAction m_keyboard_action;
};

}  // namespace qx
