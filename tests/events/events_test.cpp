/*
 * Builds engine events directly and compares what their accessors return: type strings, defaults,
 * enumeration numbers and values set and read back. Nothing is sent through a manager, so most
 * tests stand alone; the exceptions start a world for the collision's objects or capture the log
 * for refused labels. Type strings are compared exactly, and a game's own event gets its identity
 * by setting one. The last test separates two ways of reading a key: through a virtual accessor
 * that a game may override, and through a const reference that shows the stored value.
 */
#include <gtest/gtest.h>

#include "engine/core/GameManager.h"
#include "engine/events/EventCollision.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"
#include "engine/events/EventNetwork.h"
#include "engine/events/EventOut.h"
#include "engine/events/EventStep.h"
#include "engine/events/EventView.h"
#include "engine/world/Object.h"
#include "tests/support/LogCapture.h"
#include "tests/support/world.h"

TEST(Events, TypesAndDefaults) {
  qx::Event plain;
  EXPECT_EQ(plain.getType(), "qx-undefined");
  EXPECT_EQ(qx::EventStep(12).getType(), "qx-step");
  EXPECT_EQ(qx::EventStep(12).getStepCount(), 12);
  EXPECT_EQ(qx::EventOut().getType(), "qx-out");
  EXPECT_EQ(qx::EventView().getType(), "qx-view");
  // The label does not choose the type: a plain EventNetwork given ACCEPT still reports
  // "qx-network", while the derived classes report their own.
  EXPECT_EQ(qx::EventNetwork(qx::ACCEPT).getType(), "qx-network");
  EXPECT_EQ(qx::EventNetworkAccept(qx::ACCEPT).getType(), "qx-network-accept");
  EXPECT_EQ(qx::EventNetworkClose(qx::CLOSE).getType(), "qx-network-close");

  qx::EventKeyboard key;
  EXPECT_EQ(key.getType(), "qx-keyboard");
  EXPECT_EQ(key.getKey(), -1);
  EXPECT_EQ(key.getKeyboardAction(), -1);

  qx::EventMouse mouse;
  EXPECT_EQ(mouse.getType(), "qx-mouse");
  EXPECT_EQ(mouse.getMouseAction(), -1);
  EXPECT_EQ(mouse.getMouseButton(), -1);
  EXPECT_EQ(mouse.getMousePosition(), qx::Vector(0, 0));

  qx::EventNetwork net(qx::CLOSE);
  EXPECT_EQ(net.getLabel(), 2);
  EXPECT_EQ(net.getSocket(), -1);
  EXPECT_EQ(net.getBytes(), 0);
}

// Raw numbers are pinned, so inserting an enumerator in the middle fails here. Letters run without
// gaps from A = 36 to Z = 61, but NUM0 follows NUM9, so digit arithmetic from NUM1 works for 1 to
// 9 and not for 0.
TEST(Events, EnumerationValues) {
  EXPECT_EQ(qx::Keyboard::SPACE, 0);
  EXPECT_EQ(qx::Keyboard::PAUSE, 8);
  EXPECT_EQ(qx::Keyboard::SEMICOLON, 19);
  EXPECT_EQ(qx::Keyboard::RIGHTSHIFT, 23);
  EXPECT_EQ(qx::Keyboard::F1, 24);
  EXPECT_EQ(qx::Keyboard::F12, 35);
  EXPECT_EQ(qx::Keyboard::A, 36);
  EXPECT_EQ(qx::Keyboard::Z, 61);
  EXPECT_EQ(qx::Keyboard::NUM1, 62);
  EXPECT_EQ(qx::Keyboard::NUM9, 70);
  EXPECT_EQ(qx::Keyboard::NUM0, 71);
  EXPECT_EQ(qx::Keyboard::BACKSPACE, 72);
  EXPECT_EQ(qx::Keyboard::LEFTBRACKET, 74);
  EXPECT_EQ(qx::Keyboard::RIGHTBRACKET, 75);
  EXPECT_EQ(qx::KEY_DOWN, 2);
  EXPECT_EQ(qx::MOVED, 2);
  EXPECT_EQ(qx::Mouse::MIDDLE, 2);
}

TEST(Events, AccessorsRoundTrip) {
  qxtest::startWorld();
  qx::Object a, b;
  qx::EventCollision collision(&a, &b, qx::Vector(3, 4));
  EXPECT_EQ(collision.getType(), "qx-collision");
  // Addresses are compared: the event must hand back the very objects it was given.
  EXPECT_EQ(collision.getObject1(), &a);
  EXPECT_EQ(collision.getObject2(), &b);
  EXPECT_EQ(collision.getPosition(), qx::Vector(3, 4));
  collision.setObject1(&b);
  collision.setPosition(qx::Vector(1, 1));
  EXPECT_EQ(collision.getObject1(), &b);
  EXPECT_EQ(collision.getPosition(), qx::Vector(1, 1));

  qx::EventKeyboard key;
  key.setKey(qx::Keyboard::Q);
  key.setKeyboardAction(qx::KEY_RELEASED);
  EXPECT_EQ(key.getKey(), qx::Keyboard::Q);
  EXPECT_EQ(key.getKeyboardAction(), qx::KEY_RELEASED);

  qx::EventView view("missiles", -1, true);
  EXPECT_EQ(view.getTag(), "missiles");
  EXPECT_EQ(view.getValue(), -1);
  EXPECT_TRUE(view.getDelta());
}

TEST(Events, NetworkLabelOutsideItsRangeIsLoggedAndUndefined) {
  qxtest::LogCapture capture;
  // 4 and -2 lie just outside the accepted range of -1 to 3. The logged lines name setLabel(), so
  // the constructor's label passes the same check as a later call.
  qx::EventNetwork too_high(4);
  qx::EventNetwork too_low(-2);
  qx::EventNetwork fine(3);
  EXPECT_EQ(too_high.getLabel(), -1);
  EXPECT_EQ(too_low.getLabel(), -1);
  EXPECT_EQ(fine.getLabel(), 3);
  // -1 is a legal label, so setting it adds no third line to the log compared below.
  fine.setLabel(-1);
  EXPECT_EQ(fine.getLabel(), -1);
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"EventNetwork::setLabel(): Undefined type (4).",
                                      "EventNetwork::setLabel(): Undefined type (-2)."}));
}

TEST(Events, GameEventsDeriveWithTheirOwnTypeAndComparisonIsExact) {
  class EventMissileFired : public qx::Event {
   public:
    EventMissileFired() { setType("missileFired"); }
  };
  EventMissileFired fired;
  EXPECT_EQ(fired.getType(), "missileFired");

  qx::Event shouting;
  // Differs from EventStep's "qx-step" in case alone, which is enough to make it another type.
  shouting.setType("QX-Step");
  EXPECT_NE(shouting.getType(), qx::STEP_EVENT);
}

namespace {
// A game's keyboard event written with the documented accessor signatures: `override` makes
// the compiler hold the engine to them.
class RemappedKeyboard : public qx::EventKeyboard {
 public:
  qx::Keyboard::Key getKey() override { return qx::Keyboard::P; }
  qx::EventKeyboardAction getKeyboardAction() override { return qx::KEY_DOWN; }
};
}  // namespace

TEST(Events, AGamesKeyboardEventOverridesTheDocumentedAccessors) {
  RemappedKeyboard remapped;
  remapped.setKey(qx::Keyboard::Q);
  // Calls through the base reference dispatch to the overrides, so P comes back although Q was
  // stored.
  qx::EventKeyboard& base = remapped;
  EXPECT_EQ(base.getKey(), qx::Keyboard::P);
  EXPECT_EQ(base.getKeyboardAction(), qx::KEY_DOWN);
  // Held as const, as handlers get events, the stored values show.
  const qx::EventKeyboard& held = remapped;
  // A const reference selects the const accessor, which RemappedKeyboard does not override, hence
  // the stored Q.
  EXPECT_EQ(held.getKey(), qx::Keyboard::Q);
}
