/*
 * Collects keyboard and mouse input once a frame and hands it to interested objects as engine
 * events. getInput() picks the source: the terminal, the game window, or only the feed when
 * headless. Window events pass through handleEvent() and held buttons and keys are sampled after
 * them, while terminal input is decoded by readTerminal(). The resulting events end in
 * deliverFromWindow(), where m_feed decides whether they go to the feed's window input or to the
 * window listener and the registered objects.
 */
#include "engine/events/InputManager.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/core/platformTerminal.h"
#include "engine/core/utility.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventMouse.h"
#include "engine/events/HeldInput.h"
#include "engine/events/TerminalInput.h"

namespace qx {

namespace {

using SfKey = sf::Keyboard::Key;

struct KeyPair {
  SfKey sfml;
  Keyboard::Key engine;
};

// SFML keys that have an engine key; every other key gives UNDEFINED_KEY.
const KeyPair KEY_TABLE[] = {
    {sf::Keyboard::Escape, Keyboard::ESCAPE},
    {sf::Keyboard::LControl, Keyboard::LEFTCONTROL},
    {sf::Keyboard::RControl, Keyboard::RIGHTCONTROL},
    {sf::Keyboard::LShift, Keyboard::LEFTSHIFT},
    {sf::Keyboard::RShift, Keyboard::RIGHTSHIFT},
    {sf::Keyboard::LBracket, Keyboard::LEFTBRACKET},
    {sf::Keyboard::RBracket, Keyboard::RIGHTBRACKET},
    {sf::Keyboard::Semicolon, Keyboard::SEMICOLON},
    {sf::Keyboard::Comma, Keyboard::COMMA},
    {sf::Keyboard::Period, Keyboard::PERIOD},
    {sf::Keyboard::Quote, Keyboard::QUOTE},
    {sf::Keyboard::Slash, Keyboard::SLASH},
    {sf::Keyboard::Backslash, Keyboard::BACKSLASH},
    {sf::Keyboard::Tilde, Keyboard::TILDE},
    {sf::Keyboard::Equal, Keyboard::EQUAL},
    {sf::Keyboard::Space, Keyboard::SPACE},
    {sf::Keyboard::Enter, Keyboard::RETURN},
    {sf::Keyboard::Backspace, Keyboard::BACKSPACE},
    {sf::Keyboard::Tab, Keyboard::TAB},
    {sf::Keyboard::Add, Keyboard::PLUS},
    {sf::Keyboard::Subtract, Keyboard::MINUS},
    {sf::Keyboard::Multiply, Keyboard::MULTIPLY},
    {sf::Keyboard::Pause, Keyboard::PAUSE},
    {sf::Keyboard::Left, Keyboard::LEFTARROW},
    {sf::Keyboard::Right, Keyboard::RIGHTARROW},
    {sf::Keyboard::Up, Keyboard::UPARROW},
    {sf::Keyboard::Down, Keyboard::DOWNARROW},
    {sf::Keyboard::Num0, Keyboard::NUM0},
    {sf::Keyboard::Hyphen, Keyboard::HYPHEN},
};

// Maps by offset inside runs that both enums number in the same order: Num5 is four past Num1, so
// it becomes NUM1 + 4, NUM5. Num0 needs its row in KEY_TABLE because SFML puts it before Num1
// while the engine puts NUM0 after NUM9. Keys found in neither, such as F13 or the numpad digits,
// give UNDEFINED_KEY.
Keyboard::Key engineKey(SfKey key) {
  if (key >= sf::Keyboard::A && key <= sf::Keyboard::Z) {
    return static_cast<Keyboard::Key>(Keyboard::A + (key - sf::Keyboard::A));
  }
  if (key >= sf::Keyboard::Num1 && key <= sf::Keyboard::Num9) {
    return static_cast<Keyboard::Key>(Keyboard::NUM1 + (key - sf::Keyboard::Num1));
  }
  if (key >= sf::Keyboard::F1 && key <= sf::Keyboard::F12) {
    return static_cast<Keyboard::Key>(Keyboard::F1 + (key - sf::Keyboard::F1));
  }
  for (const KeyPair& pair : KEY_TABLE) {
    if (pair.sfml == key) return pair.engine;
  }
  return Keyboard::UNDEFINED_KEY;
}

// The keys sampled every frame for held-key events, in order. F11 and F12 are not among them.
std::vector<SfKey> heldKeyList() {
  std::vector<SfKey> keys = {
      sf::Keyboard::Up,        sf::Keyboard::Down,      sf::Keyboard::Left,
      sf::Keyboard::Right,     sf::Keyboard::Space,     sf::Keyboard::Enter,
      sf::Keyboard::Tab,       sf::Keyboard::Escape,    sf::Keyboard::Pause,
      sf::Keyboard::Subtract,  sf::Keyboard::Add,       sf::Keyboard::Tilde,
      sf::Keyboard::Period,    sf::Keyboard::Comma,     sf::Keyboard::Slash,
      sf::Keyboard::Equal,     sf::Keyboard::Backslash, sf::Keyboard::Multiply,
      sf::Keyboard::Quote,     sf::Keyboard::LBracket,  sf::Keyboard::RBracket,
      sf::Keyboard::Semicolon, sf::Keyboard::LControl,  sf::Keyboard::RControl,
      sf::Keyboard::LShift,    sf::Keyboard::RShift,
  };
  for (int k = sf::Keyboard::F1; k <= sf::Keyboard::F10; k++) keys.push_back(static_cast<SfKey>(k));
  for (int k = sf::Keyboard::A; k <= sf::Keyboard::Z; k++) keys.push_back(static_cast<SfKey>(k));
  for (int k = sf::Keyboard::Num1; k <= sf::Keyboard::Num9; k++)
    keys.push_back(static_cast<SfKey>(k));
  keys.push_back(sf::Keyboard::Num0);
  keys.push_back(sf::Keyboard::Backspace);
  return keys;
}

Mouse::Button engineButton(sf::Mouse::Button button) {
  switch (button) {
    case sf::Mouse::Left:
      return Mouse::LEFT;
    case sf::Mouse::Right:
      return Mouse::RIGHT;
    case sf::Mouse::Middle:
      return Mouse::MIDDLE;
    default:
      return Mouse::UNDEFINED_MOUSE_BUTTON;
  }
}

// The cell under a point of the window: the picture may be shown scaled.
Vector cellsOf(int pixel_x, int pixel_y) {
  const sf::Vector2f at = DisplayManager::getInstance().windowToPicture(pixel_x, pixel_y);
  return pixelsToSpaces(Vector(at.x, at.y));
}

}  // namespace

// Looks the name up by SFML's numeric code, so NAMES has to follow the order of sf::Keyboard::Key
// exactly: code 0 is A and code 26 is Num0. The assertion checks the count, not the order.
std::string keyDescription(int sfml_key) {
  static const char* const NAMES[] = {
      "A",       "B",       "C",        "D",         "E",         "F",        "G",
      "H",       "I",       "J",        "K",         "L",         "M",        "N",
      "O",       "P",       "Q",        "R",         "S",         "T",        "U",
      "V",       "W",       "X",        "Y",         "Z",         "Num0",     "Num1",
      "Num2",    "Num3",    "Num4",     "Num5",      "Num6",      "Num7",     "Num8",
      "Num9",    "Escape",  "LControl", "LShift",    "LAlt",      "LSystem",  "RControl",
      "RShift",  "RAlt",    "RSystem",  "Menu",      "LBracket",  "RBracket", "Semicolon",
      "Comma",   "Period",  "Quote",    "Slash",     "Backslash", "Tilde",    "Equal",
      "Hyphen",  "Space",   "Enter",    "Backspace", "Tab",       "PageUp",   "PageDown",
      "End",     "Home",    "Insert",   "Delete",    "Add",       "Subtract", "Multiply",
      "Divide",  "Left",    "Right",    "Up",        "Down",      "Numpad0",  "Numpad1",
      "Numpad2", "Numpad3", "Numpad4",  "Numpad5",   "Numpad6",   "Numpad7",  "Numpad8",
      "Numpad9", "F1",      "F2",       "F3",        "F4",        "F5",       "F6",
      "F7",      "F8",      "F9",       "F10",       "F11",       "F12",      "F13",
      "F14",     "F15",     "Pause",
  };
  static_assert(sizeof(NAMES) / sizeof(NAMES[0]) == sf::Keyboard::KeyCount);
  if (sfml_key < 0 || sfml_key >= sf::Keyboard::KeyCount) return "Unknown";
  return NAMES[sfml_key];
}

// The terminal's input as it comes: its decoder, the buttons held and where the pointer is.
struct InputManager::TerminalState {
  TerminalInputDecoder decoder;
  // Lasts from frame to frame: a click sets a flag, a release clears it, and pointer keeps the
  // last reported place for deliverTerminalHeld().
  bool held[3] = {false, false, false};  // left, right, middle, by the engine's button number
  Vector pointer;
};

InputManager::InputManager() {
  setType("InputManager");
}

// Defined here, where TerminalState is complete, because the unique_ptr member can't delete a type
// that is only declared in the header.
InputManager::~InputManager() = default;

InputManager& InputManager::getInstance() {
  static InputManager instance;
  return instance;
}

bool InputManager::isValid(std::string event_type) {
  return event_type == KEYBOARD_EVENT || event_type == MOUSE_EVENT;
}

// Returns -1 when already started or when the display manager isn't running yet.
// Manager::startUp() comes after these checks, so a refused start leaves this manager unstarted; a
// missing window is only logged and the start goes on.
int InputManager::startUp() {
  if (isStarted()) {
    logger().writeLog("%s::startup(): Warning! %s already started.", getType().c_str(),
                      getType().c_str());
    return -1;
  }
  if (Config::getInstance().getHeadless()) {
    logger().writeLog(LOG_PROGRESS, "InputManager::startUp(): no input in headless mode.");
  } else {
    DisplayManager& display = DisplayManager::getInstance();
    if (!display.isStarted()) {
      logger().writeLog("InputManager::startUp(): Error! DisplayManager must be started first.");
      return -1;
    }
    if (display.isTerminal()) {
      logger().writeLog(LOG_MANAGER, "InputManager::startUp(): input from the terminal.");
    } else if (display.getWindow()) {
      display.setKeyRepeat(false);
      logger().writeLog(LOG_MANAGER, "InputManager::startUp(): Keyboard repeated disabled.");
    } else {
      logger().writeLog(
          "InputManager::startUp(): Warning! DisplayManager null. Cannot disable keyboard repeat.");
    }
  }
  Manager::startUp();
  logger().writeLog(LOG_DETAIL, "InputManager::startUp(): successfully started.");
  return 0;
}

// Key repeat is restored only while the display manager still has its window, so shut this manager
// down before the window goes away.
void InputManager::shutDown() {
  if (DisplayManager::getInstance().getWindow()) {
    DisplayManager::getInstance().setKeyRepeat(true);
    logger().writeLog(LOG_MANAGER, "InputManager::shutDown(): Keyboard repeat enabled.");
  }
  Manager::shutDown();
  logger().writeLog(LOG_DETAIL, "InputManager::shutDown(): successfully stopped.");
}

// The type test comes before event.key is read, because sf::Event keeps its data in a union and
// that member is valid only for key events. A key without an engine code is logged but still
// returned as UNDEFINED_KEY, and handleEvent() delivers it.
EventKeyboard InputManager::toEventKeyboard(const sf::Event& event) const {
  EventKeyboard keyboard;
  if (event.type != sf::Event::KeyPressed && event.type != sf::Event::KeyReleased) {
    logger().writeLog("toEventKeyboard(): Error! Called with non-keyboard event.");
    keyboard.setKey(Keyboard::UNDEFINED_KEY);
    return keyboard;
  }
  Keyboard::Key key = engineKey(event.key.code);
  std::string description = keyDescription(event.key.code);
  if (key == Keyboard::UNDEFINED_KEY) {
    logger().writeLog(LOG_PROGRESS,
                      "InputManager::toEventKeyboard(): Warning key '%s' not handled.",
                      description.c_str());
  }
  keyboard.setKey(key);
  logger().writeLog(LOG_TRACE, "InputManager::toEventKeyboard(): Keyboard event '%s' (%s)",
                    keyToString(key).c_str(), description.c_str());
  return keyboard;
}

// Turns one window event into at most one engine event. A false result makes getInput() stop at
// once, so after a close neither the feed nor the held input runs in that frame.
bool InputManager::handleEvent(const sf::Event& event) {
  switch (event.type) {
    case sf::Event::Closed:
      logger().writeLog(LOG_PROGRESS,
                        "InputManager::getInput(): Window closed. Setting game over.");
      GameManager::getInstance().setGameOver(true);
      // A closed window is the player leaving: no later loop (after the splash screen, say)
      // may carry on without one.
      GameManager::getInstance().requestStop();
      return false;
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased: {
      EventKeyboard keyboard = toEventKeyboard(event);
      keyboard.setKeyboardAction(event.type == sf::Event::KeyPressed ? KEY_PRESSED : KEY_RELEASED);
      deliverFromWindow(keyboard);
      return true;
    }
    case sf::Event::Resized:
      DisplayManager::getInstance().fitToWindow();
      return true;
    case sf::Event::MouseMoved: {
      EventMouse mouse;
      mouse.setMouseAction(MOVED);
      mouse.setMouseButton(Mouse::UNDEFINED_MOUSE_BUTTON);
      mouse.setMousePosition(cellsOf(event.mouseMove.x, event.mouseMove.y));
      deliverFromWindow(mouse);
      return true;
    }
    case sf::Event::MouseButtonPressed: {
      EventMouse mouse;
      mouse.setMouseAction(CLICKED);
      mouse.setMouseButton(engineButton(event.mouseButton.button));
      mouse.setMousePosition(cellsOf(event.mouseButton.x, event.mouseButton.y));
      deliverFromWindow(mouse);
      return true;
    }
    // Button releases end up here: the engine has no mouse action for them, and a released button
    // simply stops giving PRESSED events.
    default:
      return true;
  }
}

// Sends one PRESSED event for each held button, reusing one event object, so left and right held
// together give two events at the same position. With p_held null the window is dereferenced, so
// the caller must have checked that there is one.
void InputManager::deliverHeldButtons(const HeldInput* p_held) {
  sf::Vector2i where = p_held ? sf::Vector2i(p_held->pointerX(), p_held->pointerY())
                              : sf::Mouse::getPosition(*DisplayManager::getInstance().getWindow());
  EventMouse mouse;
  mouse.setMouseAction(PRESSED);
  mouse.setMousePosition(cellsOf(where.x, where.y));
  for (sf::Mouse::Button button : {sf::Mouse::Left, sf::Mouse::Right, sf::Mouse::Middle}) {
    if (!(p_held ? p_held->buttonDown(button) : sf::Mouse::isButtonPressed(button))) continue;
    mouse.setMouseButton(engineButton(button));
    deliverFromWindow(mouse);
  }
}

// The key list is built once, on the first call. A key that has just gone down can give
// KEY_PRESSED from handleEvent() and then KEY_DOWN here in the same frame.
void InputManager::deliverHeldKeys(const HeldInput* p_held) {
  static const std::vector<SfKey> HELD_KEYS = heldKeyList();
  for (SfKey key : HELD_KEYS) {
    if (!(p_held ? p_held->keyDown(key) : sf::Keyboard::isKeyPressed(key))) continue;
    EventKeyboard keyboard;
    keyboard.setKey(engineKey(key));
    keyboard.setKeyboardAction(KEY_DOWN);
    deliverFromWindow(keyboard);
  }
}

void InputManager::readTerminal() {
  // Created on the first terminal frame, so the terminfo sequences are registered with the decoder
  // once and its state carries over between frames.
  if (!m_p_terminal) {
    m_p_terminal = std::make_unique<TerminalState>();
    // The keys as this terminal's terminfo entry says it sends them, besides the usual forms.
    static const std::pair<const char*, Keyboard::Key> KEYS[] = {
        {"kcuu1", Keyboard::UPARROW},   {"kcud1", Keyboard::DOWNARROW},
        {"kcub1", Keyboard::LEFTARROW}, {"kcuf1", Keyboard::RIGHTARROW},
        {"kent", Keyboard::RETURN},     {"kf1", Keyboard::F1},
        {"kf2", Keyboard::F2},          {"kf3", Keyboard::F3},
        {"kf4", Keyboard::F4},          {"kf5", Keyboard::F5},
        {"kf6", Keyboard::F6},          {"kf7", Keyboard::F7},
        {"kf8", Keyboard::F8},          {"kf9", Keyboard::F9},
        {"kf10", Keyboard::F10},        {"kf11", Keyboard::F11},
        {"kf12", Keyboard::F12}};
    for (const auto& [name, key] : KEYS)
      m_p_terminal->decoder.addSequence(terminalString(name), key);
  }
  TerminalState& t = *m_p_terminal;
  const std::int64_t now = Clock::now() / 1000;
  // The qualified name calls the free function; plain readTerminal() would name this member.
  // feed() and poll() are given the same moment.
  std::vector<TerminalInput> inputs = t.decoder.feed(qx::readTerminal(), now);
  const std::vector<TerminalInput> timed = t.decoder.poll(now);
  inputs.insert(inputs.end(), timed.begin(), timed.end());
  const DisplayManager& display = DisplayManager::getInstance();
  // Mouse inputs update the pointer before their action is looked at, so a release moves it too:
  // column 12 with the picture starting at column 2 gives x = 10.5.
  for (const TerminalInput& input : inputs) {
    if (input.kind == TerminalInput::KEY) {
      // A terminal tells a key when it is pressed and nothing when it is let go: both at once.
      EventKeyboard keyboard;
      keyboard.setKey(input.key);
      keyboard.setKeyboardAction(KEY_PRESSED);
      deliverFromWindow(keyboard);
      keyboard.setKeyboardAction(KEY_RELEASED);
      deliverFromWindow(keyboard);
      continue;
    }
    // The middle of the cell under the pointer, in the picture's cells.
    t.pointer = Vector(static_cast<float>(input.column - display.getTerminalColumn()) + 0.5f,
                       static_cast<float>(input.row - display.getTerminalRow()) + 0.5f);
    // Guards the held array, which has room for button numbers 0 to 2 only; UNDEFINED_MOUSE_BUTTON
    // is -1 and would index before it.
    const bool known = input.button >= Mouse::LEFT && input.button <= Mouse::MIDDLE;
    if (input.action == UNDEFINED_MOUSE_ACTION) {  // let go
      if (known) t.held[input.button] = false;
      continue;
    }
    // deliverTerminalHeld() reads this flag later in the same frame when there is no feed, so a
    // click also gives a PRESSED event at once, unless its release came in the same batch.
    if (input.action == CLICKED && known) t.held[input.button] = true;
    EventMouse mouse;
    mouse.setMouseAction(input.action);
    mouse.setMouseButton(input.action == CLICKED ? input.button : Mouse::UNDEFINED_MOUSE_BUTTON);
    mouse.setMousePosition(t.pointer);
    deliverFromWindow(mouse);
  }
}

// PRESSED events are made from the remembered held flags and the last pointer position, since the
// terminal's input tells of clicks and releases, not of what is down now.
void InputManager::deliverTerminalHeld() {
  if (!m_p_terminal) return;
  TerminalState& t = *m_p_terminal;
  EventMouse mouse;
  mouse.setMouseAction(PRESSED);
  mouse.setMousePosition(t.pointer);
  for (Mouse::Button button : {Mouse::LEFT, Mouse::RIGHT, Mouse::MIDDLE}) {
    if (!t.held[button]) continue;
    mouse.setMouseButton(button);
    deliverFromWindow(mouse);
  }
}

void InputManager::getInput() {
  // A game fed its input plays headless as well as in a window.
  const bool headless = Config::getInstance().getHeadless();
  // The terminal is read even while there is a feed, so that its input still reaches the feed's
  // window input; only the held buttons are left out then.
  if (!headless && DisplayManager::getInstance().isTerminal()) {
    readTerminal();
    if (!feedFrame()) deliverTerminalHeld();
    return;
  }
  sf::RenderWindow* p_window = headless ? nullptr : DisplayManager::getInstance().getWindow();
  if (!headless && !p_window) {
    logger().writeLog(
        "InputManager::getInput(): DisplayManager unexpectedly returned null window!");
    return;
  }
  sf::Event event;
  while (p_window && p_window->pollEvent(event)) {
    if (!handleEvent(event)) return;
  }
  // feedFrame() has to stand first: a headless game has no window, and testing that first would
  // skip its feed.
  if (feedFrame() || !p_window) return;
  // The buttons and keys held, read once for the frame; where the window system cannot be asked
  // directly, SFML is asked button by button and key by key.
  static HeldInput held;
  // held is static so that its X connection outlives the frame; a new object each time would open
  // and close one per frame.
  const HeldInput* p_held = held.read(p_window->getSystemHandle()) ? &held : nullptr;
  deliverHeldButtons(p_held);
  deliverHeldKeys(p_held);
}

// The result is true even if the feed removed itself during the call, so the window's held input
// starts again on the next frame.
bool InputManager::feedFrame() {
  if (!m_feed) return false;
  // A copy: the feed may end itself while it runs.
  const std::function<void()> feed = m_feed;
  feed();
  return true;
}

// m_feed is set first because the next line tests it: an empty feed also clears the window input,
// so a listener passed without a feed is dropped.
void InputManager::setFeed(std::function<void()> feed, InputListener window_input) {
  m_feed = std::move(feed);
  m_window_input = m_feed ? std::move(window_input) : nullptr;
}

// The one gate for input taken from the window or the terminal. While fed, neither the window
// listener nor onEvent() gets the event, and with no window input it is dropped. Events the feed
// hands out through onEvent() don't pass here, so the window listener doesn't hear them.
void InputManager::deliverFromWindow(Event& event) {
  if (m_feed) {
    if (m_window_input) m_window_input(event);
    return;
  }
  if (m_window_listener) m_window_listener(event);
  onEvent(&event);
}

}  // namespace qx
