/*
 * Checks a game object's defaults, change flags, motion, event interests and path following,
 * together with the managers it depends on. All tests but the last call startWorld before making
 * objects, and that last one relies on the world not being started. Interest tests hand an event
 * straight to a manager's onEvent and use the returned number to see how many objects it reached.
 * Path tests either call followPath after each move or pass an EventPath to the object's own
 * handler.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/events/EventPath.h"
#include "engine/events/EventStep.h"
#include "engine/events/InputManager.h"
#include "engine/events/NetworkManager.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Probe.h"
#include "tests/support/world.h"

using qx::Vector;
using qxtest::LogCapture;
using qxtest::Probe;

TEST(Object, DefaultsAndIds) {
  qxtest::startWorld();
  qx::Object first;
  qx::Object second;
  EXPECT_EQ(first.getId(), 1);
  EXPECT_EQ(second.getId(), 2);
  EXPECT_EQ(first.getType(), "(Undefined)");
  EXPECT_TRUE(first.isActive());
  EXPECT_TRUE(first.isVisible());
  // The box spans -0.5 to 0.49 around the position, so two default objects on neighbouring whole
  // cells leave a gap of 0.01.
  EXPECT_EQ(first.getBox(), qx::Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f));
  EXPECT_EQ(first.getPosition(), Vector(1, 1));
  EXPECT_EQ(first.getSpeed(), 0);
  EXPECT_TRUE(first.getDirection().isZero());
  EXPECT_EQ(first.getAltitude(), 2);
  EXPECT_EQ(first.getSolidness(), qx::HARD);
  EXPECT_TRUE(first.isSolid());
  EXPECT_FALSE(first.getNoSoft());
  EXPECT_FALSE(first.getAvoidCollisions());
  // The eighteen low bits are all set: a new object counts as changed throughout.
  EXPECT_EQ(first.getModified(), 0x3ffffu);

  // Raising an id to 50 also moves the counter on, so the next object gets 51. Lowering one to 3
  // does not pull it back, and the next id is 53.
  second.setId(50);
  EXPECT_EQ(qx::Object().getId(), 51);
  qx::Object low;  // id 52
  low.setId(3);
  EXPECT_EQ(qx::Object().getId(), 53);
}

TEST(Object, SettersMarkWhatChanged) {
  qxtest::startWorld();
  qx::Object o;
  // A new object starts with its flags set, so they must be cleared before a setter's own mark can
  // be seen.
  o.setModified(0);
  EXPECT_FALSE(o.isModified());
  o.setPosition(o.getPosition());  // unchanged: nothing marked
  EXPECT_EQ(o.getModified(), 0u);
  o.setVelocity(Vector(3, 4));
  // Velocity is kept as a speed and a direction: (3, 4) becomes 5 and (0.6, 0.8), so one call
  // marks both.
  EXPECT_EQ(o.getModified(), static_cast<unsigned>(qx::SPEED | qx::DIRECTION));
  o.setAltitude(3);
  o.setSolidness(qx::SOFT);
  o.setNoSoft(true);
  o.setType("Rock");
  // Marks add up until they are cleared, so the two from setVelocity are still here. Exact
  // equality also shows that no other flag was set.
  EXPECT_EQ(o.getModified(), static_cast<unsigned>(qx::SPEED | qx::DIRECTION | qx::ALTITUDE |
                                                   qx::SOLIDNESS | qx::NO_SOFT | qx::TYPE));
}

TEST(Object, RefusedAltitudeAndSolidness) {
  qxtest::startWorld();
  LogCapture capture;
  qx::Object o;
  EXPECT_EQ(o.setAltitude(5), -1);
  EXPECT_EQ(o.setAltitude(-1), -1);
  // Setting the value it already has is a success and adds no line to the log compared below.
  EXPECT_EQ(o.setAltitude(2), 0);
  EXPECT_EQ(o.setSolidness(static_cast<qx::Solidness>(3)), -1);
  EXPECT_EQ(o.setSolidness(static_cast<qx::Solidness>(-1)), -1);
  EXPECT_EQ(o.getAltitude(), 2);
  EXPECT_EQ(o.getSolidness(), qx::HARD);
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "Object::setAltitude(): Altitude 5 not in range [0,4].  Ignored.",
                "Object::setAltitude(): Altitude -1 not in range [0,4].  Ignored.",
                "Object::setSolidness(): Solidness 3 not one of HARD, SOFT or SPECTRAL.",
                "Object::setSolidness(): Solidness -1 not one of HARD, SOFT or SPECTRAL.",
            }));
}

TEST(Object, VelocityDirectionAndAcceleration) {
  qxtest::startWorld();
  qx::Object o;
  o.setVelocity(Vector(3, 4));
  EXPECT_FLOAT_EQ(o.getSpeed(), 5);
  EXPECT_FLOAT_EQ(o.getDirection().getX(), 0.6f);
  EXPECT_FLOAT_EQ(o.getDirection().getY(), 0.8f);
  EXPECT_EQ(o.predictPosition(), Vector(4, 5));
  // A zero vector has no length to divide by, so it must give speed 0 and a zero direction.
  o.setVelocity(Vector(0, 0));
  EXPECT_EQ(o.getSpeed(), 0);
  EXPECT_TRUE(o.getDirection().isZero());

  o.setDirection(Vector(0, 10));
  // Only the direction is kept, scaled to length 1. The 10 does not become the speed, which is set
  // separately.
  EXPECT_EQ(o.getDirection(), Vector(0, 1));
  o.setSpeed(2);
  o.setAcceleration(Vector(2, 0));
  o.applyAcceleration();  // velocity (0, 2) + (2, 0)
  // The new velocity is (2, 2), whose length is the square root of 8, about 2.83.
  EXPECT_FLOAT_EQ(o.getSpeed(), std::sqrt(8.0f));
  EXPECT_FLOAT_EQ(o.getVelocity().getX(), 2);
  EXPECT_FLOAT_EQ(o.getVelocity().getY(), 2);
}

TEST(Object, InterestsAreRoutedByEventType) {
  qxtest::startWorld();
  qx::Object o;
  struct Route {
    const char* type;
    qx::Manager& manager;
  };
  // The type name decides the manager. "qx-mouse-network" belongs to the network manager although
  // it begins like a mouse event, while a custom name such as "targetDestroyed" goes to the world
  // manager.
  const Route routes[] = {
      {"qx-keyboard", qx::InputManager::getInstance()},
      {"qx-mouse", qx::InputManager::getInstance()},
      {"qx-step", qx::GameManager::getInstance()},
      {"qx-network", qx::NetworkManager::getInstance()},
      {"qx-network-sync", qx::NetworkManager::getInstance()},
      {"qx-mouse-network", qx::NetworkManager::getInstance()},
      {"targetDestroyed", qx::WorldManager::getInstance()},
      {"qx-path", qx::WorldManager::getInstance()},
  };
  for (const Route& route : routes) {
    ASSERT_EQ(o.registerInterest(route.type), 0) << route.type;
    qx::Event e;
    e.setType(route.type);
    // A result of 1 from the expected manager shows that the registration reached it, not merely
    // that registerInterest succeeded.
    EXPECT_EQ(route.manager.onEvent(&e), 1) << route.type;
  }
  EXPECT_EQ(o.getEventCount(), 8);
}

TEST(Object, InterestLimitsAndRefusals) {
  qxtest::startWorld();
  LogCapture capture;
  qx::Object o;
  // The world manager refuses this type because it handles collisions itself. The refusal must not
  // use up one of the object's places.
  EXPECT_EQ(o.registerInterest("qx-collision"), -1);
  EXPECT_EQ(o.getEventCount(), 0);
  EXPECT_EQ(o.unregisterInterest("never"), -1);
  for (int i = 0; i < qx::MAX_OBJ_EVENTS; i++)
    ASSERT_EQ(o.registerInterest("custom" + std::to_string(i)), 0);
  EXPECT_EQ(o.registerInterest("one more"), -1);
  // Giving up one type frees a place, so the registration refused just before now succeeds.
  EXPECT_EQ(o.unregisterInterest("custom7"), 0);
  EXPECT_EQ(o.registerInterest("one more"), 0);
  EXPECT_EQ(
      capture.lines(),
      (std::vector<std::string>{
          "WorldManager::isValid(): Event qx-collision handled automatically.",
          "Manager(WorldManager)::registerInterest(): Event 'qx-collision' not valid for this "
          "Manager",
          "Object::unregisterInterest(): event 'never' not previously registered",
          "Object::registerInterest(): maximum (100) reached, cannot register for event 'one more'",
      }));
}

TEST(Object, SameTypeTwiceIsKeptOnceByTheManager) {
  qxtest::startWorld();
  qx::Object o;
  EXPECT_EQ(o.registerInterest("ping"), 0);
  EXPECT_EQ(o.registerInterest("ping"), 0);
  // The object counts both registrations, while the manager lists it once and so delivers a single
  // event.
  EXPECT_EQ(o.getEventCount(), 2);
  qx::Event ping;
  ping.setType("ping");
  EXPECT_EQ(qx::WorldManager::getInstance().onEvent(&ping), 1);
  EXPECT_EQ(o.unregisterInterest("ping"), 0);
  EXPECT_EQ(o.unregisterInterest("ping"), -1);  // the manager had it once
  // The failed call leaves the count alone: 2 less the one successful removal is 1.
  EXPECT_EQ(o.getEventCount(), 1);
}

TEST(Object, DeletedObjectGetsNoMoreSteps) {
  qxtest::startWorld();
  // Made with new so that it can be destroyed between two steps while keeper lives on.
  auto* p_probe = new Probe("p");
  Probe keeper("k");
  p_probe->registerInterest(qx::STEP_EVENT);
  keeper.registerInterest(qx::STEP_EVENT);
  qx::EventStep step(0);
  EXPECT_EQ(qx::GameManager::getInstance().onEvent(&step), 2);
  // Destruction must take the object off the step list, or the next event would go through a
  // dangling pointer.
  delete p_probe;
  EXPECT_EQ(qx::GameManager::getInstance().onEvent(&step), 1);
}

TEST(Object, FollowsAPathAndStopsOnItsLastWaypoint) {
  qxtest::startWorld();
  qx::Object o;
  o.setSolidness(qx::SPECTRAL);
  o.setPosition(Vector(1, 0));
  o.setSpeed(1);
  o.setPath(qx::Path({Vector(1, 0.5f), Vector(5, 0.5f)}));
  o.setFollowPath(true);
  o.followPath();  // (1, 0.5) is within 0.75: snap onto it, then head for (5, 0.5)
  EXPECT_EQ(o.getPosition(), Vector(1, 0.5f));
  EXPECT_EQ(o.getDirection(), Vector(1, 0));
  EXPECT_EQ(o.getPath().getCursor(), 1);

  // Each frame moves first and then calls followPath, which sets the direction for the next
  // prediction. At speed 1 the way from x = 1 to 5 takes four moves, and the cap of 10 only stops
  // a run that never arrives.
  for (int frame = 0; frame < 10 && o.getFollowPath(); frame++) {
    qx::WorldManager::getInstance().moveObject(&o, o.predictPosition());
    o.followPath();
  }
  EXPECT_FALSE(o.getFollowPath());
  EXPECT_EQ(o.getPosition(), Vector(5, 0.5f));
  EXPECT_TRUE(o.getDirection().isZero());
}

TEST(Object, PathEventStartsFollowingWhenAPathWasFound) {
  qxtest::startWorld();
  qx::Object o;
  qx::EventPath none;
  // The event counts as handled even without a path, but following stays off because its status
  // was never set to PATH_FOUND.
  EXPECT_EQ(o.eventHandler(&none), 1);
  EXPECT_FALSE(o.getFollowPath());

  qx::EventPath found;
  found.setStatus(qx::PATH_FOUND);
  found.setPath(qx::Path({Vector(1, 1), Vector(4, 1)}));
  EXPECT_EQ(o.eventHandler(&found), 1);
  EXPECT_TRUE(o.getFollowPath());
  EXPECT_EQ(o.getPath().toString(), "(1,1)|(4,1)|");

  qx::Event other;
  // The type must match in full: sharing the beginning of the path event's name is not enough, and
  // 0 means not handled.
  other.setType("qx-path-ish");
  EXPECT_EQ(o.eventHandler(&other), 0);
}

TEST(Object, OutsideTheWorldWhenTheWorldIsNotStarted) {
  // The capture must exist before the object, since the constructor itself writes the message.
  LogCapture capture;
  qx::Object o;
  char address[32];
  // The message contains the object's address, so the expected text is built at run time. How %p
  // prints differs between platforms.
  std::snprintf(address, sizeof(address), "%p", static_cast<void*>(&o));
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{std::string("Object::Object(): Error! Unable to add ") +
                                     address + " to game world."});
}
