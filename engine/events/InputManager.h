// Turns what happens in the game window into keyboard and mouse events for the objects that
// registered for "qx-keyboard" or "qx-mouse": once per frame getInput() reads the window's
// pending events, then which mouse buttons and keys are held. Closing the window ends the game.
// One instance, reached with getInstance().
#pragma once

#include <string>

#include "engine/core/Manager.h"
#include "engine/events/EventKeyboard.h"

namespace sf {
class Event;
}

namespace qx {

class HeldInput;

class InputManager : public Manager {
 public:
  static InputManager& getInstance();
  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;

  // Needs the display manager started first (unless headless); turns key repeat off.
  [[nodiscard]] int startUp() override;
  // Turns key repeat back on.
  void shutDown() override;

  // Only keyboard and mouse interests are kept here.
  bool isValid(std::string event_type) override;

  // One pass over the window's input; called once per frame.
  void getInput();

  // Delivers what one window event means. False when it closed the window (game over is set
  // and the rest of the frame's input is to be left alone).
  bool handleEvent(const sf::Event& event);

  // A keyboard event with the engine's key for a key press or release; the action is left for
  // the caller to set.
  EventKeyboard toEventKeyboard(const sf::Event& event) const;

 private:
  InputManager();
  // From one reading of the window system, or (null) asking SFML button by button, key by key.
  void deliverHeldButtons(const HeldInput* p_held);
  void deliverHeldKeys(const HeldInput* p_held);
};

// The name of an SFML key code as a person reads it ("A", "Hyphen", "Num5", "F13"), for log
// lines; "Unknown" for codes without one.
std::string keyDescription(int sfml_key);

}  // namespace qx
