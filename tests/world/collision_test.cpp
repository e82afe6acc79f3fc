/*
 * Checks what happens when WorldManager::moveObject() brings boxes into contact: who gets events
 * and in what order, whether the move takes place, when an object is reported out of the world,
 * and how an avoiding object slides. It also checks the normals from qx::getNormal(). Each test
 * calls startWorld() before making its Probes. These note their events in their own `received`
 * list and, with their names, in the journal that all Probes share, which is why tests that
 * compare the journal clear it after the set-up.
 */
#include <gtest/gtest.h>

#include "engine/core/LogManager.h"
#include "engine/core/utility.h"
#include "engine/events/EventCollision.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Probe.h"
#include "tests/support/world.h"

using qx::Vector;
using qx::WorldManager;
using qxtest::journal;
using qxtest::LogCapture;
using qxtest::Probe;

namespace {

// One row of the table: the first three fields set up the two objects, `events` and `moves` are
// the outcome expected.
struct SolidnessCase {
  qx::Solidness mover;
  bool no_soft;
  qx::Solidness other;
  bool events;
  bool moves;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of SolidnessCase.
void PrintTo(const SolidnessCase& c, std::ostream* out) {
  *out << qx::solidnessToString(c.mover) << (c.no_soft ? "+nosoft" : "") << " into "
       << qx::solidnessToString(c.other);
}

class Solidness : public testing::TestWithParam<SolidnessCase> {};

}  // namespace

// The default box runs from 0.5 before the position to 0.49 after it. At x = 10 the mover ends at
// 10.49, just short of the other's 10.5; at x = 10.5 it spans 10.0 to 10.99 and they touch.
TEST_P(Solidness, DecidesEventsAndWhetherTheMoveHappens) {
  const SolidnessCase& c = GetParam();
  qxtest::startWorld();
  Probe mover("mover", Vector(10, 10), c.mover);
  mover.setNoSoft(c.no_soft);
  Probe other("other", Vector(11, 10), c.other);
  journal().clear();
  int result = WorldManager::getInstance().moveObject(&mover, Vector(10.5f, 10));
  std::vector<std::string> want;
  if (c.events) want = {"mover:qx-collision", "other:qx-collision"};
  EXPECT_EQ(journal(), want);
  EXPECT_EQ(result, c.moves ? 0 : -1);
  EXPECT_EQ(mover.getPosition(), (c.moves ? Vector(10.5f, 10) : Vector(10, 10)));
}

// The rows follow three rules. SPECTRAL on either side means no events and a free move. Otherwise
// both objects get an event, and the move fails only for HARD into HARD or for a no-soft mover
// into SOFT.
INSTANTIATE_TEST_SUITE_P(Table, Solidness,
                         testing::Values(SolidnessCase{qx::HARD, false, qx::HARD, true, false},
                                         SolidnessCase{qx::HARD, false, qx::SOFT, true, true},
                                         SolidnessCase{qx::HARD, true, qx::SOFT, true, false},
                                         SolidnessCase{qx::HARD, true, qx::HARD, true, false},
                                         SolidnessCase{qx::SOFT, false, qx::HARD, true, true},
                                         SolidnessCase{qx::SOFT, false, qx::SOFT, true, true},
                                         SolidnessCase{qx::SOFT, true, qx::SOFT, true, false},
                                         SolidnessCase{qx::SPECTRAL, false, qx::HARD, false, true},
                                         SolidnessCase{qx::SPECTRAL, true, qx::SOFT, false, true},
                                         SolidnessCase{qx::HARD, false, qx::SPECTRAL, false, true},
                                         SolidnessCase{qx::SOFT, true, qx::SPECTRAL, false, true}));

// At (19.8, 7.8) the mover's box covers 19.3 to 20.29 by 7.3 to 8.29 and so lies in four cells.
// The others are made in a different order from their cells, so the journal shows that cells set
// the order, not creation. The HARD contact refuses the move, yet the SOFT ones are still told.
TEST(Collision, EveryContactGetsItsPairOfEventsInCellOrder) {
  qxtest::startWorld();
  Probe mover("mover", Vector(19, 7), qx::HARD);
  Probe soft("soft", Vector(20.5f, 7.5f), qx::SOFT);    // cell (1,0)
  Probe hard("hard", Vector(19, 8.5f), qx::HARD);       // cell (0,1)
  Probe first("first", Vector(19.5f, 7.0f), qx::SOFT);  // cell (0,0), made last
  journal().clear();
  std::vector<std::string> events;
  mover.react = [&](const qx::Event* p_e) {
    auto p_c = static_cast<const qx::EventCollision*>(p_e);
    EXPECT_EQ(p_c->getObject1(), &mover);
    // The event carries the place the mover was heading for, even though the move is then refused.
    EXPECT_EQ(p_c->getPosition(), Vector(19.8f, 7.8f));
  };
  EXPECT_EQ(WorldManager::getInstance().moveObject(&mover, Vector(19.8f, 7.8f)), -1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"mover:qx-collision", "first:qx-collision",
                                                 "mover:qx-collision", "soft:qx-collision",
                                                 "mover:qx-collision", "hard:qx-collision"}));
}

// The wall turns SOFT while handling its own event. The result 0 shows that solidness is judged
// after the handlers have run, not before.
TEST(Collision, HandlersChangingSolidnessAreHonoured) {
  qxtest::startWorld();
  Probe mover("mover", Vector(10, 10));
  Probe wall("wall", Vector(11, 10));
  wall.react = [&](const qx::Event*) { wall.setSolidness(qx::SOFT); };
  EXPECT_EQ(WorldManager::getInstance().moveObject(&mover, Vector(10.5f, 10)), 0);
}

// The event marks the passage from touching the world to lying wholly outside it, so the move from
// 80.6 to 90 adds none. `received` is not cleared on the way: the second entry comes from leaving
// again through the top.
TEST(Collision, OneOutEventWhenTheBoxLeavesTheWorld) {
  qxtest::startWorld(80, 24);
  WorldManager& world = WorldManager::getInstance();
  Probe rocket("rocket", Vector(79, 10), qx::SPECTRAL);
  world.moveObject(&rocket, Vector(80.4f, 10));  // box 79.9 .. 80.89: still touching
  EXPECT_TRUE(rocket.received.empty());
  world.moveObject(&rocket, Vector(80.6f, 10));  // box starts at 80.1: out
  world.moveObject(&rocket, Vector(90, 10));
  EXPECT_EQ(rocket.received, std::vector<std::string>{"qx-out"});
  world.moveObject(&rocket, Vector(40, 10));  // back in: nothing
  EXPECT_EQ(rocket.received.size(), 1u);
  world.moveObject(&rocket, Vector(40, -5));
  EXPECT_EQ(rocket.received.size(), 2u);
}

// No mover touches the wall where it starts; getNormal() looks one velocity step ahead. From y =
// 47.8 the box ends at 48.29, and a step of 1 takes it to 49.29, past the top at 49. Where the
// boxes start apart on both axes the normal is diagonal and not of unit length.
TEST(Collision, NormalsOfSidesAndCorners) {
  qxtest::startWorld(100, 100);
  Probe wall("wall", Vector(50, 50));
  wall.setBox(qx::Box(Vector(-2, -1), 4, 2));  // world box 48..52 by 49..51
  struct Case {
    Vector from;
    Vector velocity;
    Vector normal;
  };
  const Case cases[] = {
      {Vector(50, 47.8f), Vector(0, 1), Vector(0, -1)},            // coming down onto the top
      {Vector(50, 52.2f), Vector(0, -1), Vector(0, 1)},            // coming up into the bottom
      {Vector(46.8f, 50), Vector(1, 0), Vector(-1, 0)},            // from the left
      {Vector(53.2f, 50), Vector(-1, 0), Vector(1, 0)},            // from the right
      {Vector(46.9f, 47.9f), Vector(0.7f, 0.7f), Vector(-1, -1)},  // the upper-left corner
      {Vector(53.1f, 52.1f), Vector(-0.7f, -0.7f), Vector(1, 1)},  // the lower-right corner
  };
  for (const Case& c : cases) {
    Probe mover("mover", c.from, qx::SPECTRAL);
    mover.setVelocity(c.velocity);
    EXPECT_EQ(qx::getNormal(&mover, &wall), c.normal) << "from " << c.from;
  }

  LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(1);
  Probe far_away("far", Vector(10, 10), qx::SPECTRAL);
  EXPECT_EQ(qx::getNormal(&far_away, &wall), Vector(0, 0));
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"getNormal(): No collision detected. Returning (0,0)."});
}

// The straight step to (15.6, 9.8) would put the ship's lower edge at 10.29, inside the wall. The
// slide spends the whole speed along x, sqrt(0.36 + 0.64) = 1, so the ship lands at x = 16 and not
// 15.6, and its direction stays as it was.
TEST(Collision, AvoidingObjectSlidesAlongAWall) {
  qxtest::startWorld(100, 100);
  WorldManager& world = WorldManager::getInstance();
  Probe wall("wall", Vector(10, 10));
  wall.setBox(qx::Box(Vector(0, 0), 20, 1));  // top edge at y = 10
  Probe ship("ship", Vector(15, 9));
  ship.setAvoidCollisions(true);
  ship.setVelocity(Vector(0.6f, 0.8f));
  EXPECT_EQ(world.moveObject(&ship, ship.predictPosition()), 0);
  EXPECT_EQ(ship.getPosition(), Vector(16, 9));
  EXPECT_TRUE(wall.received.empty());  // the slide touches nothing
  EXPECT_FLOAT_EQ(ship.getDirection().getX(), 0.6f);
  EXPECT_FLOAT_EQ(ship.getDirection().getY(), 0.8f);

  LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(5);
  // Sliding on to (17, 9) would give a box of 16.5 to 17.49, which meets this block's 16.7 to
  // 17.69. With the wall below as well, the ship has to stay put.
  Probe block("block", Vector(17.2f, 9));
  EXPECT_EQ(world.moveObject(&ship, ship.predictPosition()), -1);
  EXPECT_EQ(ship.getPosition(), Vector(16, 9));
  EXPECT_EQ(
      capture.lines(),
      std::vector<std::string>{
          "WorldManager::moveObject(): Double collision. Object (avoid obstacles) cannot move."});
}

// A SOFT obstacle does not set off the avoidance: the ship takes its predicted step, and the jelly
// gets its event, unlike the wall in the sliding test.
TEST(Collision, AvoidingObjectWithOnlySoftObstaclesMovesThrough) {
  qxtest::startWorld(100, 100);
  Probe jelly("jelly", Vector(11, 10), qx::SOFT);
  Probe ship("ship", Vector(10, 10));
  ship.setAvoidCollisions(true);
  ship.setVelocity(Vector(0.5f, 0));
  EXPECT_EQ(WorldManager::getInstance().moveObject(&ship, ship.predictPosition()), 0);
  EXPECT_EQ(ship.getPosition(), Vector(10.5f, 10));
  EXPECT_EQ(jelly.received, std::vector<std::string>{"qx-collision"});
}
