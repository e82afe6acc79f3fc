/*
 * Takes a snapshot of the keyboard, the mouse buttons and the pointer over an X connection of its
 * own, then answers questions from that snapshot. read() fills the key bitmap, the button mask and
 * the position; keyDown() and buttonDown() test bits in them and answer false unless the last
 * read() succeeded. Keys come in as SFML codes, are turned into X keysyms and then into the
 * keycodes that index the bitmap.
 */
#include "engine/events/HeldInput.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace qx {

namespace {

// The X keysym SFML looks a key up by (its own table, for the keys it can name), NoSymbol for
// others.
KeySym keysymOf(sf::Keyboard::Key key) {
  using K = sf::Keyboard;
  // The four range tests count on SFML and X both numbering these runs without gaps: K::C is two
  // past K::A, so it gives XK_a + 2, which is XK_c.
  if (key >= K::A && key <= K::Z) return XK_a + (key - K::A);
  if (key >= K::Num0 && key <= K::Num9) return XK_0 + (key - K::Num0);
  if (key >= K::Numpad0 && key <= K::Numpad9) return XK_KP_0 + (key - K::Numpad0);
  if (key >= K::F1 && key <= K::F15) return XK_F1 + (key - K::F1);
  switch (key) {
    case K::Escape:
      return XK_Escape;
    case K::LControl:
      return XK_Control_L;
    case K::LShift:
      return XK_Shift_L;
    case K::LAlt:
      return XK_Alt_L;
    case K::LSystem:
      return XK_Super_L;
    case K::RControl:
      return XK_Control_R;
    case K::RShift:
      return XK_Shift_R;
    case K::RAlt:
      return XK_Alt_R;
    case K::RSystem:
      return XK_Super_R;
    case K::Menu:
      return XK_Menu;
    case K::LBracket:
      return XK_bracketleft;
    case K::RBracket:
      return XK_bracketright;
    case K::Semicolon:
      return XK_semicolon;
    case K::Comma:
      return XK_comma;
    case K::Period:
      return XK_period;
    case K::Quote:
      return XK_apostrophe;
    case K::Slash:
      return XK_slash;
    case K::Backslash:
      return XK_backslash;
    case K::Tilde:
      return XK_grave;
    case K::Equal:
      return XK_equal;
    case K::Hyphen:
      return XK_minus;
    case K::Space:
      return XK_space;
    case K::Enter:
      return XK_Return;
    case K::Backspace:
      return XK_BackSpace;
    case K::Tab:
      return XK_Tab;
    case K::PageUp:
      return XK_Prior;
    case K::PageDown:
      return XK_Next;
    case K::End:
      return XK_End;
    case K::Home:
      return XK_Home;
    case K::Insert:
      return XK_Insert;
    case K::Delete:
      return XK_Delete;
    case K::Add:
      return XK_KP_Add;
    case K::Subtract:
      return XK_KP_Subtract;
    case K::Multiply:
      return XK_KP_Multiply;
    case K::Divide:
      return XK_KP_Divide;
    case K::Left:
      return XK_Left;
    case K::Right:
      return XK_Right;
    case K::Up:
      return XK_Up;
    case K::Down:
      return XK_Down;
    case K::Pause:
      return XK_Pause;
    default:
      return NoSymbol;
  }
}

}  // namespace

HeldInput::~HeldInput() {
  if (m_p_display) XCloseDisplay(static_cast<Display*>(m_p_display));
}

bool HeldInput::read(unsigned long window) {
  // Cleared first, so that a failed read makes the keys and buttons count as up instead of
  // repeating the last frame's answers.
  m_read = false;
  // Opening is tried once only: after a failure the pointer stays null and each later read()
  // returns false at once.
  if (!m_tried) {
    m_tried = true;
    m_p_display = XOpenDisplay(nullptr);
  }
  auto* p_display = static_cast<Display*>(m_p_display);
  if (!p_display || window == 0) return false;
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0;
  unsigned mask = 0;
  if (!XQueryPointer(p_display, window, &root, &child, &root_x, &root_y, &m_x, &m_y, &mask)) {
    // The pointer is on another screen: the buttons are still known, the place is not.
    m_x = m_y = 0;
  }
  m_buttons = mask;
  // One bit for each of 256 keycodes fills the 32 bytes of m_keys.
  XQueryKeymap(p_display, m_keys);
  m_read = true;
  return true;
}

bool HeldInput::keyDown(sf::Keyboard::Key key) const {
  if (!m_read) return false;
  const KeySym keysym = keysymOf(key);
  if (keysym == NoSymbol) return false;
  const KeyCode code = XKeysymToKeycode(static_cast<Display*>(m_p_display), keysym);
  // Keycode 38, for example, is bit 6 of byte 4; keycode 0 means that no key on this keyboard
  // gives the keysym.
  return code != 0 && (m_keys[code / 8] & (1 << (code % 8))) != 0;
}

bool HeldInput::buttonDown(sf::Mouse::Button button) const {
  if (!m_read) return false;
  switch (button) {
    case sf::Mouse::Left:
      return (m_buttons & Button1Mask) != 0;
    case sf::Mouse::Middle:
      return (m_buttons & Button2Mask) != 0;
    case sf::Mouse::Right:
      return (m_buttons & Button3Mask) != 0;
    default:
      return false;
  }
}

}  // namespace qx
