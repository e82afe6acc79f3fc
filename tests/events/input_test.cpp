// Input translation, fed with SFML events built by hand.
#include <gtest/gtest.h>

#include <SFML/Window/Event.hpp>

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"
#include "engine/events/InputManager.h"
#include "tests/support/InputListener.h"
#include "tests/support/LogCapture.h"
#include "tests/support/display.h"

using qx::InputManager;
using qx::Vector;

namespace {

// The event is a plain union that starts uninitialised, so the type, the code and all four
// modifier flags are set by hand. A flag left out would hold whatever was in memory.
sf::Event keyEvent(sf::Event::EventType type, sf::Keyboard::Key code) {
  sf::Event e;
  e.type = type;
  e.key.code = code;
  e.key.alt = e.key.control = e.key.shift = e.key.system = false;
  return e;
}

// Builds a press at (x, y) in window pixels. The values are passed on unchecked, so a test can
// place a click left of the window or below it. A release uses the same union member, so
// overwriting the type turns this event into one.
sf::Event mouseButton(sf::Mouse::Button button, int x, int y) {
  sf::Event e;
  e.type = sf::Event::MouseButtonPressed;
  e.mouseButton.button = button;
  e.mouseButton.x = x;
  e.mouseButton.y = y;
  return e;
}

// Movement has its own union member, apart from the one for buttons. UnhandledKeysAreNamedInTheLog
// also uses this event as one that is not from the keyboard.
sf::Event mouseMove(int x, int y) {
  sf::Event e;
  e.type = sf::Event::MouseMoved;
  e.mouseMove.x = x;
  e.mouseMove.y = y;
  return e;
}

}  // namespace

// Sends a press and a release of each key through handleEvent() and compares what the listener
// heard. Keys with no engine counterpart, such as Delete or F13, must still reach it, as
// UNDEFINED_KEY, rather than be dropped.
TEST(Input, KeyTable) {
  ASSERT_EQ(qxtest::startDisplay("headless:true,"), 0);
  qxtest::InputListener listener;
  const std::pair<sf::Keyboard::Key, int> cases[] = {
      {sf::Keyboard::A, qx::Keyboard::A},
      {sf::Keyboard::Z, qx::Keyboard::Z},
      {sf::Keyboard::Num1, qx::Keyboard::NUM1},
      {sf::Keyboard::Num9, qx::Keyboard::NUM9},
      {sf::Keyboard::Num0, qx::Keyboard::NUM0},
      {sf::Keyboard::Escape, qx::Keyboard::ESCAPE},
      {sf::Keyboard::LControl, qx::Keyboard::LEFTCONTROL},
      {sf::Keyboard::RShift, qx::Keyboard::RIGHTSHIFT},
      {sf::Keyboard::LBracket, qx::Keyboard::LEFTBRACKET},
      {sf::Keyboard::RBracket, qx::Keyboard::RIGHTBRACKET},
      {sf::Keyboard::Semicolon, qx::Keyboard::SEMICOLON},
      {sf::Keyboard::Comma, qx::Keyboard::COMMA},
      {sf::Keyboard::Period, qx::Keyboard::PERIOD},
      {sf::Keyboard::Quote, qx::Keyboard::QUOTE},
      {sf::Keyboard::Slash, qx::Keyboard::SLASH},
      {sf::Keyboard::Backslash, qx::Keyboard::BACKSLASH},
      {sf::Keyboard::Tilde, qx::Keyboard::TILDE},
      {sf::Keyboard::Equal, qx::Keyboard::EQUAL},
      {sf::Keyboard::Space, qx::Keyboard::SPACE},
      {sf::Keyboard::Enter, qx::Keyboard::RETURN},
      {sf::Keyboard::Backspace, qx::Keyboard::BACKSPACE},
      {sf::Keyboard::Tab, qx::Keyboard::TAB},
      {sf::Keyboard::Add, qx::Keyboard::PLUS},
      {sf::Keyboard::Subtract, qx::Keyboard::MINUS},
      {sf::Keyboard::Multiply, qx::Keyboard::MULTIPLY},
      {sf::Keyboard::Pause, qx::Keyboard::PAUSE},
      {sf::Keyboard::Left, qx::Keyboard::LEFTARROW},
      {sf::Keyboard::Down, qx::Keyboard::DOWNARROW},
      {sf::Keyboard::F1, qx::Keyboard::F1},
      {sf::Keyboard::F12, qx::Keyboard::F12},
      {sf::Keyboard::Hyphen, qx::Keyboard::HYPHEN},  // the main minus, beside the keypad's
      {sf::Keyboard::Numpad5, qx::Keyboard::UNDEFINED_KEY},
      {sf::Keyboard::F13, qx::Keyboard::UNDEFINED_KEY},
      {sf::Keyboard::Delete, qx::Keyboard::UNDEFINED_KEY},
      {sf::Keyboard::Unknown, qx::Keyboard::UNDEFINED_KEY},
  };
  for (const auto& [sfml, engine] : cases) {
    // Emptied for each key, so that the size of 2 and the index 1 below refer to this key alone.
    listener.seen.clear();
    InputManager::getInstance().handleEvent(keyEvent(sf::Event::KeyPressed, sfml));
    InputManager::getInstance().handleEvent(keyEvent(sf::Event::KeyReleased, sfml));
    // Fatal, because seen[1] is read below and would be out of range if the release had not been
    // heard.
    ASSERT_EQ(listener.seen.size(), 2u) << qx::keyDescription(sfml);
    // One press among two entries, with the second checked to be the release, fixes the order too:
    // the press comes first.
    EXPECT_EQ(listener.count(true, engine, qx::KEY_PRESSED), 1) << qx::keyDescription(sfml);
    EXPECT_EQ(listener.seen[1].code, engine);
    EXPECT_EQ(listener.seen[1].action, qx::KEY_RELEASED);
  }
}

// Calls toEventKeyboard() directly and compares the whole log, so an extra line fails the test as
// a missing one does. The capture starts after the display so that start-up lines stay out of the
// comparison.
TEST(Input, UnhandledKeysAreNamedInTheLog) {
  ASSERT_EQ(qxtest::startDisplay("headless:true,"), 0);
  qxtest::LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(15);
  InputManager& input = InputManager::getInstance();
  EXPECT_EQ(input.toEventKeyboard(keyEvent(sf::Event::KeyPressed, sf::Keyboard::Delete)).getKey(),
            -1);
  EXPECT_EQ(input.toEventKeyboard(keyEvent(sf::Event::KeyReleased, sf::Keyboard::F13)).getKey(),
            -1);
  qx::EventKeyboard q = input.toEventKeyboard(keyEvent(sf::Event::KeyPressed, sf::Keyboard::Q));
  EXPECT_EQ(q.getKey(), qx::Keyboard::Q);
  // The translation fills in the key but leaves the action undefined, even for a press. In
  // KeyTable, where events go through handleEvent(), the listener does see the action.
  EXPECT_EQ(q.getKeyboardAction(), qx::UNDEFINED_KEYBOARD_ACTION);
  // An event of the wrong kind gives the same -1 as an unmapped key, so only the log line tells
  // the two apart.
  EXPECT_EQ(input.toEventKeyboard(mouseMove(1, 1)).getKey(), -1);
  // Six lines in call order: a warning and an event line with an empty name for each of Delete and
  // F13, one line for Q, and the error for the mouse event.
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "InputManager::toEventKeyboard(): Warning key 'Delete' not handled.",
                "InputManager::toEventKeyboard(): Keyboard event '' (Delete)",
                "InputManager::toEventKeyboard(): Warning key 'F13' not handled.",
                "InputManager::toEventKeyboard(): Keyboard event '' (F13)",
                "InputManager::toEventKeyboard(): Keyboard event 'Q' (Q)",
                "toEventKeyboard(): Error! Called with non-keyboard event.",
            }));
  EXPECT_EQ(qx::keyDescription(sf::Keyboard::Num5), "Num5");
  EXPECT_EQ(qx::keyDescription(sf::Keyboard::Numpad5), "Numpad5");
  // -1 is the value of sf::Keyboard::Unknown, so it has to be a valid argument here.
  EXPECT_EQ(qx::keyDescription(-1), "Unknown");
}

// Positions are turned from pixels into cells without rounding or clamping. Seven events go in and
// five are heard: the button release and the typed text must leave no trace with the listener.
TEST(Input, MouseEventsInCellsEvenOutsideTheWindow) {
  ASSERT_EQ(qxtest::startDisplay("headless:true,"), 0);  // 1024 x 768 pixels, 80 x 24 cells
  qxtest::InputListener listener;
  InputManager& input = InputManager::getInstance();
  input.handleEvent(mouseMove(128, 64));
  input.handleEvent(mouseButton(sf::Mouse::Left, 64, 16));
  input.handleEvent(mouseButton(sf::Mouse::Right, -64, 800));
  input.handleEvent(mouseButton(sf::Mouse::Middle, 0, 0));
  input.handleEvent(mouseButton(sf::Mouse::XButton1, 0, 0));
  sf::Event released = mouseButton(sf::Mouse::Left, 0, 0);
  released.type = sf::Event::MouseButtonReleased;
  input.handleEvent(released);
  sf::Event text;
  text.type = sf::Event::TextEntered;
  text.text.unicode = 'a';
  input.handleEvent(text);

  // Fatal, since the loop below indexes five entries.
  ASSERT_EQ(listener.seen.size(), 5u);
  struct Want {
    int action, button;
    Vector where;
  };
  // A cell is 1024 / 80 = 12.8 pixels wide and 768 / 24 = 32 high. The move to (128, 64) is thus
  // cell (10, 2), and the click at (64, 16) is (5, 0.5). The click at (-64, 800) becomes (-5, 25),
  // left of the first column and below the last row. The extra button is still a click, with an
  // undefined button.
  const Want want[] = {
      {qx::MOVED, qx::Mouse::UNDEFINED_MOUSE_BUTTON, Vector(10, 2)},
      {qx::CLICKED, qx::Mouse::LEFT, Vector(5, 0.5f)},
      {qx::CLICKED, qx::Mouse::RIGHT, Vector(-5, 25)},
      {qx::CLICKED, qx::Mouse::MIDDLE, Vector(0, 0)},
      {qx::CLICKED, qx::Mouse::UNDEFINED_MOUSE_BUTTON, Vector(0, 0)},
  };
  for (size_t i = 0; i < 5; i++) {
    EXPECT_FALSE(listener.seen[i].keyboard) << i;
    EXPECT_EQ(listener.seen[i].action, want[i].action) << i;
    EXPECT_EQ(listener.seen[i].code, want[i].button) << i;
    EXPECT_EQ(listener.seen[i].where, want[i].where) << i;
  }
}

// The Closed event carries no data beyond its type. handleEvent() answers it with false and sets
// the game-over flag, which must outlast the call: if run() cleared it on entry, the loop would
// not stop after one step.
TEST(Input, ClosingTheWindowSetsGameOver) {
  ASSERT_EQ(qxtest::startDisplay("headless:true,"), 0);
  qxtest::LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(1);
  sf::Event closed;
  closed.type = sf::Event::Closed;
  EXPECT_FALSE(InputManager::getInstance().handleEvent(closed));
  EXPECT_TRUE(qx::GameManager::getInstance().getGameOver());
  EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                 "InputManager::getInput(): Window closed. Setting game over."});
  qx::GameManager::getInstance().run();  // and the next loop stops after its first frame
  EXPECT_EQ(qx::GameManager::getInstance().getStepCount(), 1);
}

// Needs the display and the input manager both not started, so startDisplay() is not called here.
// The first and third calls both return -1 for different reasons, which the log lines tell apart.
TEST(Input, StartUpNeedsTheDisplayUnlessHeadless) {
  qxtest::LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(1);
  InputManager& input = InputManager::getInstance();
  EXPECT_EQ(input.startUp(), -1);
  qx::Config::getInstance().loadConfig("headless:true,");
  // Succeeds only if the refused call above left the manager unstarted; otherwise this would be
  // the "already started" case.
  EXPECT_EQ(input.startUp(), 0);
  EXPECT_EQ(input.startUp(), -1);
  input.getInput();  // headless: nothing to read, nothing written
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "InputManager::startUp(): Error! DisplayManager must be started first.",
                "InputManager::startUp(): no input in headless mode.",
                "InputManager::startup(): Warning! InputManager already started.",
            }));
}

// The events are default-made, with no key or button set, so the listener has to be found by the
// type of event alone. With this one listener, onEvent() returns 1 for each.
TEST(Input, KeyboardAndMouseInterestsGoToTheInputManager) {
  ASSERT_EQ(qxtest::startDisplay("headless:true,"), 0);
  qxtest::InputListener listener;
  qx::EventKeyboard key;
  EXPECT_EQ(InputManager::getInstance().onEvent(&key), 1);
  qx::EventMouse mouse;
  EXPECT_EQ(InputManager::getInstance().onEvent(&mouse), 1);
}
