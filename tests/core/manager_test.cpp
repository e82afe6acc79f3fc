/*
 * Exercises the interest lists that managers keep for each event type. registerInterest() asks
 * isValid() and puts an object on the list for a type; onEvent() walks that list and calls
 * eventHandler() on the active objects in order of registration. OpenManager opens the base class
 * to nearly every type, and Listener records what reaches it, so the tests can compare deliveries,
 * return values and log lines. Tests that register objects start the world first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/core/Manager.h"
#include "engine/events/EventStep.h"
#include "engine/world/Object.h"
#include "tests/support/LogCapture.h"
#include "tests/support/world.h"

using qxtest::LogCapture;

namespace {

// A manager that accepts every type except "refused".
class OpenManager : public qx::Manager {
 public:
  OpenManager() { setType("OpenManager"); }
  // Accepting a type here is not enough for delivery: onEvent() still turns away qx-undefined, as
  // a later test shows.
  bool isValid(std::string event_type) override { return event_type != "refused"; }
};

// Counts what it receives and runs an optional action inside its handler.
class Listener : public qx::Object {
 public:
  int eventHandler(const qx::Event* p_e) override {
    // Recorded before the action runs, so the entry is there whatever the action does to the
    // lists.
    received.push_back(p_e->getType());
    if (on_event) on_event();
    return 1;
  }
  std::vector<std::string> received;
  std::function<void()> on_event;
};

qx::Event eventOf(const std::string& type) {
  qx::Event e;
  e.setType(type);
  return e;
}

}  // namespace

TEST(Manager, StartAndStopSwitchEvenInTheWrongStateWithLevelOneWarnings) {
  LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(1);
  OpenManager m;
  EXPECT_FALSE(m.isStarted());
  m.shutDown();
  EXPECT_EQ(m.startUp(), 0);
  // A repeated start warns but still returns 0, unlike LogManager, whose second startUp() returns
  // -1.
  EXPECT_EQ(m.startUp(), 0);
  EXPECT_TRUE(m.isStarted());
  m.shutDown();
  EXPECT_FALSE(m.isStarted());
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "Manager::shutDown(): Warning! OpenManager not started.",
                                 "Manager::startUp(): Warning! OpenManager already started.",
                             }));
}

TEST(Manager, RefusedTypeIsReportedAndTheBaseRefusesAll) {
  qxtest::startWorld();
  LogCapture capture;
  OpenManager open;
  qx::Manager base;
  Listener o;
  EXPECT_EQ(open.registerInterest(&o, "refused"), -1);
  // A plain Manager turns the type down, so a subclass has to override isValid() to receive
  // events. These messages appear without raising the log level.
  EXPECT_EQ(base.registerInterest(&o, "anything"), -1);
  EXPECT_EQ(
      capture.lines(),
      (std::vector<std::string>{
          "Manager(OpenManager)::registerInterest(): Event 'refused' not valid for this Manager",
          "Manager(Manager)::registerInterest(): Event 'anything' not valid for this Manager",
      }));
}

TEST(Manager, SameObjectTwiceKeepsOneEntryWithOneWarning) {
  qxtest::startWorld();
  LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(1);
  OpenManager m;
  Listener o;
  o.setType("Ship");
  EXPECT_EQ(m.registerInterest(&o, "ping"), 0);
  EXPECT_EQ(m.registerInterest(&o, "ping"), 0);
  qx::Event ping = eventOf("ping");
  EXPECT_EQ(m.onEvent(&ping), 1);
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"Manager::registerInterest(): Warning! Not adding id " +
                                     std::to_string(o.getId()) + " (Ship) twice for event ping."});
}

TEST(Manager, HundredTypesAtMostSilentlyRefusingTheNext) {
  qxtest::startWorld();
  LogCapture capture;
  OpenManager m;
  Listener o, other;
  for (int i = 0; i < qx::MAX_EVENTS; i++)
    ASSERT_EQ(m.registerInterest(&o, "type" + std::to_string(i)), 0);
  // The limit is on distinct types: a new one fails with -1 and no log line, while a second object
  // on type42 joins a list that already exists.
  EXPECT_EQ(m.registerInterest(&o, "one too many"), -1);
  EXPECT_EQ(m.registerInterest(&other, "type42"), 0);
  qx::Event e = eventOf("type42");
  EXPECT_EQ(m.onEvent(&e), 2);
  EXPECT_TRUE(capture.lines().empty());

  // freeing one slot makes room again
  EXPECT_EQ(m.unregisterInterest(&o, "type0"), 0);
  EXPECT_EQ(m.registerInterest(&o, "one too many"), 0);
}

TEST(Manager, UnregisterFreesEmptySlotsAndKeepsTheOthersWorking) {
  qxtest::startWorld();
  OpenManager m;
  Listener a, b;
  m.registerInterest(&a, "first");
  m.registerInterest(&a, "second");
  m.registerInterest(&b, "second");
  m.registerInterest(&a, "third");

  EXPECT_EQ(m.unregisterInterest(&a, "missing"), -1);
  EXPECT_EQ(m.unregisterInterest(&b, "first"), -1);
  EXPECT_EQ(m.unregisterInterest(&a, "first"), 0);
  EXPECT_EQ(m.unregisterInterest(&a, "first"), -1);
  // Registered after "first" gave up its slot, so a mix-up between the remaining lists would show
  // in the deliveries below.
  m.registerInterest(&b, "fourth");

  for (const char* type : {"first", "second", "third", "fourth"}) {
    qx::Event e = eventOf(type);
    m.onEvent(&e);
  }
  EXPECT_EQ(a.received, (std::vector<std::string>{"second", "third"}));
  EXPECT_EQ(b.received, (std::vector<std::string>{"second", "fourth"}));
}

TEST(Manager, DeliveryWalksACopyInRegistrationOrder) {
  qxtest::startWorld();
  OpenManager m;
  Listener first, second, third, late;
  std::vector<int> order;
  // The action changes the list while onEvent() is delivering. The first event goes to the copy
  // first, second, third, so the order is 1, 2, 3; afterwards the list is first, second, late. On
  // the second event the action runs again, but third is already gone and late already listed,
  // giving 1, 2, 4.
  first.on_event = [&] {
    order.push_back(1);
    m.unregisterInterest(&third, "tick");  // still gets this event
    m.registerInterest(&late, "tick");     // gets only the next one
  };
  second.on_event = [&] { order.push_back(2); };
  third.on_event = [&] { order.push_back(3); };
  late.on_event = [&] { order.push_back(4); };
  m.registerInterest(&first, "tick");
  m.registerInterest(&second, "tick");
  m.registerInterest(&third, "tick");

  qx::Event tick = eventOf("tick");
  EXPECT_EQ(m.onEvent(&tick), 3);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  order.clear();
  EXPECT_EQ(m.onEvent(&tick), 3);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 4}));
}

TEST(Manager, InactiveObjectsAreSkippedAndNotCounted) {
  qxtest::startWorld();
  OpenManager m;
  Listener a, b;
  m.registerInterest(&a, "tick");
  m.registerInterest(&b, "tick");
  b.setActive(false);
  qx::Event tick = eventOf("tick");
  EXPECT_EQ(m.onEvent(&tick), 1);
  b.setActive(true);
  // The registration outlasts the inactive spell, so b is reached without registering again.
  EXPECT_EQ(m.onEvent(&tick), 2);
  EXPECT_EQ(b.received.size(), 1u);
}

TEST(Manager, OnEventRefusalsAndSilences) {
  qxtest::startWorld();
  LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(1);
  OpenManager open;
  Listener o;
  open.registerInterest(&o, "qx-undefined");  // accepted as a list, never delivered

  qx::Event undefined;
  // A valid type without listeners returns 0 and logs nothing, which is why four events leave
  // three log lines.
  qx::Event unheard = eventOf("nobody-listens");
  qx::Event refused = eventOf("refused");
  EXPECT_EQ(open.onEvent(&undefined), 0);
  EXPECT_EQ(open.onEvent(&unheard), 0);
  EXPECT_EQ(open.onEvent(&refused), 0);
  // Type names are compared with case, so this is not the "qx-step" that GameManager accepts.
  qx::Event step_in_capitals = eventOf("QX-STEP");
  EXPECT_EQ(qx::GameManager::getInstance().onEvent(&step_in_capitals), 0);
  EXPECT_TRUE(o.received.empty());
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "Manager(OpenManager)::onEvent(): Warning! Event type qx-undefined is undefined.",
                "Manager(OpenManager)::onEvent(): Error! Event type refused not valid.",
                "Manager(GameManager)::onEvent(): Error! Event type QX-STEP not valid.",
            }));
}

TEST(Manager, GameManagerKeepsOnlyStepInterests) {
  qxtest::startWorld();
  LogCapture capture;
  qx::GameManager& gm = qx::GameManager::getInstance();
  Listener o;
  EXPECT_EQ(gm.registerInterest(&o, qx::STEP_EVENT), 0);
  EXPECT_EQ(gm.registerInterest(&o, qx::KEYBOARD_EVENT), -1);
  // EventStep brings its own type, "qx-step", so no setType() is needed.
  qx::EventStep step(7);
  EXPECT_EQ(gm.onEvent(&step), 1);
  EXPECT_EQ(o.received, std::vector<std::string>{"qx-step"});
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"Manager(GameManager)::registerInterest(): Event "
                                     "'qx-keyboard' not valid for this Manager"});
}
