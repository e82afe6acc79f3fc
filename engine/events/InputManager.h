// Turns what happens in the game window into keyboard and mouse events for the objects that
// registered for "qx-keyboard" or "qx-mouse": once per frame getInput() reads the window's
// pending events, then which mouse buttons and keys are held. Closing the window ends the game.
// One instance, reached with getInstance().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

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

  // What hears of, or stands in for, the window's keyboard and mouse input (replays). Given the
  // events as they are handed out ("qx-keyboard" or "qx-mouse"); one of each kind at a time, an
  // empty function for none.
  using InputListener = std::function<void(const Event& event)>;
  // Hears every keyboard and mouse event taken from the window, the held keys and buttons of
  // every frame included, just before it is handed out; not those that other code hands out
  // through onEvent (an autopilot's).
  void setWindowListener(InputListener listener) { m_window_listener = std::move(listener); }
  // While there is a feed, the window's keyboard and mouse input is not handed out: each such
  // event goes to `window_input` instead (which may end the game), and once a frame, after the
  // window's events, `feed` hands out the frame's events itself (through onEvent). Closing the
  // window still ends the game. An empty feed ends the feeding.
  void setFeed(std::function<void()> feed, InputListener window_input = {});
  bool isFed() const { return static_cast<bool>(m_feed); }

 private:
  InputManager();
  ~InputManager() override;
  // Hands out an event taken from the window: to the feed's window input while there is a
  // feed, else to the window listener and then to the objects interested.
  void deliverFromWindow(Event& event);
  // The feed's input for this frame, when there is a feed: true then.
  bool feedFrame();
  // From one reading of the window system, or (null) asking SFML button by button, key by key.
  void deliverHeldButtons(const HeldInput* p_held);
  void deliverHeldKeys(const HeldInput* p_held);
  // The keys and the mouse of the terminal the game is shown in: what it sent since the last
  // frame, and the buttons it holds.
  void readTerminal();
  void deliverTerminalHeld();

  struct TerminalState;
  std::unique_ptr<TerminalState> m_p_terminal;

  InputListener m_window_listener;
  std::function<void()> m_feed;
  InputListener m_window_input;
};

// The name of an SFML key code as a person reads it ("A", "Hyphen", "Num5", "F13"), for log
// lines; "Unknown" for codes without one.
std::string keyDescription(int sfml_key);

}  // namespace qx
