// What the window system says is held at one moment: the keys down, the mouse buttons down and
// the pointer's place in a window, read in one round trip each. Asking SFML key by key costs a
// round trip to the X server per key, some eighty a frame for the held-key list.
#pragma once

#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

namespace qx {

class HeldInput {
 public:
  HeldInput() = default;
  ~HeldInput();
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

  // Reads the keyboard, the buttons and the pointer relative to the window with this X id.
  // False when the window system could not be asked (the answers below are then all "up").
  bool read(unsigned long window);

  // Whether the key was down at the last read(), as SFML's isKeyPressed() would have said then.
  bool keyDown(sf::Keyboard::Key key) const;
  // Whether the button was down at the last read(), as SFML's isButtonPressed() would have said.
  bool buttonDown(sf::Mouse::Button button) const;
  // The pointer relative to the window's top left corner at the last read().
  int pointerX() const { return m_x; }
  int pointerY() const { return m_y; }

 private:
  void* m_p_display = nullptr;  // a connection of its own, opened at the first read
  bool m_tried = false;         // whether opening it was tried
  bool m_read = false;          // whether the last read() succeeded
  char m_keys[32] = {};
  unsigned m_buttons = 0;
  int m_x = 0;
  int m_y = 0;
};

}  // namespace qx
