// The player's side: the silo's firing guards and missile count, quitting, the reticle, and
// the missile's launch, steering, heading sprite, trail, collisions and end.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameManager.h"
#include "engine/events/EventCollision.h"
#include "engine/events/EventOut.h"
#include "engine/world/WorldManager.h"
#include "game/EventLevelClear.h"
#include "game/EventMissileDestroyed.h"
#include "game/EventMissileFired.h"
#include "game/EventOutOfMissiles.h"
#include "game/EventTargetDestroyed.h"
#include "game/LaserBlast.h"
#include "game/LevelClearScreen.h"
#include "game/Missile.h"
#include "game/MissileSilo.h"
#include "game/Reticle.h"
#include "game/Target.h"
#include "game/Wall.h"
#include "tests/game/GameHarness.h"

using gametest::Listener;
using qx::Vector;

namespace {

class Silo : public gametest::GameHarness {
 protected:
  void SetUp() override { start({.assets = true, .levels = false}); }

  void click(Vector where) { mouse(qx::CLICKED, qx::Mouse::LEFT, where); }
  // Ends the missile in flight the way a wall would.
  void destroyMissile() { remove(first("missile")); }
};

const Vector UP(40, 2);

TEST_F(Silo, StandsAtTheBottomCentreWithItsReticleInTheMiddle) {
  auto p_silo = new MissileSilo;
  EXPECT_EQ(p_silo->getType(), "MissileSilo");
  EXPECT_EQ(p_silo->getPosition(), Vector(40, 21));
  EXPECT_EQ(p_silo->getMissilesLeft(), 20);
  Reticle* p_reticle = p_silo->getReticle();
  ASSERT_NE(p_reticle, nullptr);
  EXPECT_EQ(p_reticle->getType(), "Reticle");
  EXPECT_EQ(p_reticle->getSolidness(), qx::SPECTRAL);
  EXPECT_EQ(p_reticle->getAltitude(), 4);
  EXPECT_EQ(p_reticle->getPosition(), Vector(40, 12));
}

TEST_F(Silo, OnlyALeftClickFires) {
  auto p_silo = new MissileSilo;
  struct Case {
    const char* name;
    qx::EventMouseAction action;
    qx::Mouse::Button button;
  };
  const Case ignored[] = {
      {"left held", qx::PRESSED, qx::Mouse::LEFT},
      {"right clicked", qx::CLICKED, qx::Mouse::RIGHT},
      {"middle clicked", qx::CLICKED, qx::Mouse::MIDDLE},
      {"moved", qx::MOVED, qx::Mouse::LEFT},
  };
  for (const Case& c : ignored) {
    SCOPED_TRACE(c.name);
    mouse(c.action, c.button, UP);
    EXPECT_EQ(count("missile"), 0);
    EXPECT_EQ(p_silo->getMissilesLeft(), 20);
    EXPECT_FALSE(p_silo->isMissileInFlight());
  }
  auto p_fired = new Listener({MISSILE_FIRED_EVENT});
  click(UP);
  EXPECT_EQ(count("missile"), 1);
  EXPECT_EQ(p_silo->getMissilesLeft(), 19);
  EXPECT_TRUE(p_silo->isMissileInFlight());
  EXPECT_EQ(p_fired->count(MISSILE_FIRED_EVENT), 1);
  EXPECT_TRUE(soundPlaying("missileFired"));
}

// One silo through a whole game's supply: in flight, holding after a hit, and empty, a click
// fires nothing and changes no count; the 20th missile's end raises "missileOut" once; a new
// level grants one missile.
TEST_F(Silo, GuardsAndTheTwentyMissiles) {
  auto p_silo = new MissileSilo;
  auto p_out = new Listener({OUT_OF_MISSILES_EVENT});

  click(UP);
  click(UP);  // in flight
  EXPECT_EQ(count("missile"), 1);
  EXPECT_EQ(p_silo->getMissilesLeft(), 19);

  raise(TARGET_DESTROYED_EVENT);
  destroyMissile();
  EXPECT_FALSE(p_silo->isMissileInFlight());
  click(UP);  // holding
  EXPECT_EQ(count("missile"), 0);
  EXPECT_EQ(p_silo->getMissilesLeft(), 19);

  raise(LEVEL_CLEAR_EVENT);
  EXPECT_EQ(p_silo->getMissilesLeft(), 19);  // a new level does not refill
  for (int fired = 2; fired <= 20; fired++) {
    click(UP);
    ASSERT_EQ(count("missile"), 1) << fired;
    EXPECT_EQ(p_silo->getMissilesLeft(), 20 - fired);
    destroyMissile();
    EXPECT_EQ(p_out->count(OUT_OF_MISSILES_EVENT), fired == 20 ? 1 : 0) << fired;
  }
  click(UP);  // none left
  EXPECT_EQ(count("missile"), 0);
  EXPECT_EQ(p_silo->getMissilesLeft(), 0);
  EXPECT_FALSE(p_silo->isMissileInFlight());
  EXPECT_EQ(p_out->count(OUT_OF_MISSILES_EVENT), 1);

  raise(LEVEL_CLEAR_EVENT);
  EXPECT_EQ(p_silo->getMissilesLeft(), 1);
  click(UP);
  EXPECT_EQ(count("missile"), 1);
  EXPECT_EQ(p_silo->getMissilesLeft(), 0);
}

TEST_F(Silo, QuitsOnQPressedOnly) {
  new MissileSilo;
  qx::GameManager& game = qx::GameManager::getInstance();
  struct Case {
    qx::Keyboard::Key key;
    qx::EventKeyboardAction action;
  };
  const Case ignored[] = {{qx::Keyboard::Q, qx::KEY_RELEASED},
                          {qx::Keyboard::Q, qx::KEY_DOWN},
                          {qx::Keyboard::P, qx::KEY_PRESSED}};
  for (const Case& c : ignored) {
    SCOPED_TRACE(c.action);
    key(c.key, c.action);
    frame();
    EXPECT_FALSE(game.getGameOver());
    EXPECT_EQ(count("MissileSilo"), 1);
    EXPECT_EQ(count("Reticle"), 1);
  }
  key(qx::Keyboard::Q, qx::KEY_PRESSED);
  EXPECT_TRUE(game.getGameOver());
  frame();
  EXPECT_EQ(count("MissileSilo"), 0);
  EXPECT_EQ(count("Reticle"), 0);
}

TEST_F(Silo, TheReticleFollowsMotionOnly) {
  Reticle* p_reticle = (new MissileSilo)->getReticle();
  mouse(qx::MOVED, qx::Mouse::UNDEFINED_MOUSE_BUTTON, Vector(10, 5));
  EXPECT_EQ(p_reticle->getPosition(), Vector(10, 5));
  mouse(qx::CLICKED, qx::Mouse::LEFT, Vector(30, 7));
  mouse(qx::PRESSED, qx::Mouse::LEFT, Vector(31, 8));
  frame();
  EXPECT_EQ(p_reticle->getPosition(), Vector(10, 5));
}

using MissileFlight = Silo;

TEST_F(MissileFlight, StartsThreeCellsAboveTheSiloAtHalfACellPerStepTowardsTheClick) {
  struct Case {
    Vector target;
    Vector velocity;
  };
  const Case cases[] = {
      {Vector(40, 3), Vector(0, -0.5f)},
      {Vector(50, 18), Vector(0.5f, 0)},
      {Vector(43, 22), Vector(0.3f, 0.4f)},
      {Vector(40, 18), Vector(0, 0)},  // its own cell: at rest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.toString());
    Missile missile(Vector(40, 21), c.target);
    EXPECT_EQ(missile.getType(), "missile");
    EXPECT_EQ(missile.getSolidness(), qx::SOFT);
    EXPECT_EQ(missile.getPosition(), Vector(40, 18));
    EXPECT_EQ(missile.getTarget(), c.target);
    EXPECT_NEAR(missile.getVelocity().getX(), c.velocity.getX(), 1e-6);
    EXPECT_NEAR(missile.getVelocity().getY(), c.velocity.getY(), 1e-6);
  }
}

double degreesOf(Vector v) {
  return std::atan2(v.getY(), v.getX()) * 180 / M_PI;
}

// Square to the heading, one step turns it by atan(0.1 / 0.45), about 12.53 degrees, and the
// speed stays 0.5 however long it circles.
TEST_F(MissileFlight, SteersATenthTowardsThePointerAtConstantSpeed) {
  // From a silo placed mid-field, so that its circles stay inside the world.
  auto p_missile = new Missile(Vector(40, 15), Vector(40, 0));
  moveMouse(Vector(50, 12));  // straight to the right of the missile
  EXPECT_EQ(p_missile->getTarget(), Vector(50, 12));
  step();
  Vector v = p_missile->getVelocity();
  EXPECT_NEAR(v.getMagnitude(), 0.5, 1e-6);
  EXPECT_NEAR(degreesOf(v) - (-90), std::atan2(0.1, 0.45) * 180 / M_PI, 1e-3);

  float nearest = 100;
  for (int i = 0; i < 60; i++) {
    frame();
    ASSERT_EQ(count("missile"), 1) << i;
    EXPECT_NEAR(p_missile->getVelocity().getMagnitude(), 0.5, 1e-5) << i;
    float distance = (p_missile->getPosition() - Vector(50, 12)).getMagnitude();
    nearest = std::min(nearest, distance);
    if (i >= 30) {
      EXPECT_LT(distance, 8) << i;  // circling, not flying off
    }
  }
  EXPECT_LT(nearest, 2);
}

TEST_F(MissileFlight, ClickedOntoItsOwnCellItWaitsForTheMouse) {
  auto p_missile = new Missile(Vector(40, 21), Vector(40, 18));
  frames(3);
  EXPECT_EQ(p_missile->getPosition(), Vector(40, 18));
  EXPECT_TRUE(p_missile->getVelocity().isZero());
  moveMouse(Vector(40, 10));
  step();
  EXPECT_NEAR(p_missile->getVelocity().getY(), -0.5, 1e-6);
}

TEST(MissileSprite, EachHeadingCoversTheFortyFiveDegreesUpToItsUpperBound) {
  struct Case {
    double degrees;
    const char* sprite;
  };
  const Case cases[] = {
      {0, "missileEast"},
      {22.5, "missileEast"},
      {22.50001, "missileSouthEast"},
      {67.5, "missileSouthEast"},
      {67.50001, "missileSouth"},
      {112.5, "missileSouth"},
      {112.50001, "missileSouthWest"},
      {157.5, "missileSouthWest"},
      {157.50001, "missileWest"},
      {180, "missileWest"},
      {-180, "missileWest"},
      {-157.5, "missileWest"},
      {-157.49999, "missileNorthWest"},
      {-112.5, "missileNorthWest"},
      {-112.49999, "missileNorth"},
      {-67.5, "missileNorth"},
      {-67.49999, "missileNorthEast"},
      {-22.5, "missileNorthEast"},
      {-22.49999, "missileEast"},
      {std::numeric_limits<double>::quiet_NaN(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(missileSpriteForAngle(c.degrees), c.sprite) << c.degrees;
}

// The sprite faces the pointer, not the flight: a missile flying up towards a pointer that
// has just moved shows the pointer's side at once.
TEST_F(MissileFlight, TheSpriteFacesThePointer) {
  auto p_missile = new Missile(Vector(40, 21), Vector(40, 3));
  EXPECT_EQ(spriteOf(p_missile), "");  // none until its first step
  struct Case {
    Vector offset;
    const char* sprite;
  };
  const Case cases[] = {
      {Vector(0, -10), "missileNorth"},   {Vector(0, 5), "missileSouth"},
      {Vector(-10, 0), "missileWest"},    {Vector(8, 0), "missileEast"},
      {Vector(6, 6), "missileSouthEast"}, {Vector(-6, -6), "missileNorthWest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    moveMouse(p_missile->getPosition() + c.offset);
    step();
    EXPECT_EQ(spriteOf(p_missile), c.sprite);
  }
  EXPECT_LT(p_missile->getVelocity().getY(), 0);  // still flying up
}

TEST_F(MissileFlight, PuffsFourTrailParticlesEveryThirdStep) {
  new Missile(Vector(40, 21), Vector(40, 2));
  const int expected[] = {0, 0, 4, 4, 4, 8, 8, 8, 12};
  for (int s = 0; s < 9; s++) {
    frame();
    EXPECT_EQ(count("Particle"), expected[s]) << "step " << s + 1;
  }
}

// Either side of a collision event may be the missile.
TEST_F(MissileFlight, AWallEndsOnlyTheMissile) {
  auto p_wall = new Wall(10, 1, Vector(35, 10));
  for (bool missile_first : {true, false}) {
    SCOPED_TRACE(missile_first);
    auto p_listener = new Listener({MISSILE_DESTROYED_EVENT, TARGET_DESTROYED_EVENT});
    auto p_missile = new Missile(Vector(40, 21), Vector(40, 2));
    qx::EventCollision hit(missile_first ? p_missile : static_cast<qx::Object*>(p_wall),
                           missile_first ? static_cast<qx::Object*>(p_wall) : p_missile,
                           Vector(40, 18));
    EXPECT_EQ(p_missile->eventHandler(&hit), 1);
    EXPECT_TRUE(soundPlaying("hitWall"));
    qx::WorldManager::getInstance().update();
    EXPECT_EQ(count("missile"), 0);
    EXPECT_EQ(count("Wall"), 1);
    EXPECT_EQ(count("LevelClearScreen"), 0);
    EXPECT_EQ(p_listener->heard, std::vector<std::string>{MISSILE_DESTROYED_EVENT});
    remove(p_listener);
  }
}

// In flight through the world: a wall in its path ends it, with an explosion where it died.
TEST_F(MissileFlight, FlyingIntoAWallLeavesAnExplosionThere) {
  new Wall(10, 1, Vector(35, 10));
  auto p_missile = new Missile(Vector(40, 21), Vector(40, 2));
  Vector last;
  for (int i = 0; i < 40 && count("missile") == 1; i++) {
    last = p_missile->getPosition();
    frame();
  }
  ASSERT_EQ(count("missile"), 0);
  ASSERT_EQ(count("Explosion"), 1);
  Vector at = first("Explosion")->getPosition();
  EXPECT_EQ(at.getX(), 40);
  EXPECT_NEAR(at.getY(), last.getY() - 0.5, 1e-4);  // the move that touched the wall
  EXPECT_GT(at.getY(), 11);                         // it stopped at the wall's lower edge
  EXPECT_LE(at.getY(), 12.5);
}

TEST_F(MissileFlight, LeavingTheWorldEndsItWithAnExplosion) {
  auto p_listener = new Listener({MISSILE_DESTROYED_EVENT});
  auto p_missile = new Missile(Vector(40, 21), Vector(40, -100));
  qx::EventOut out;
  EXPECT_EQ(p_missile->eventHandler(&out), 1);
  qx::WorldManager::getInstance().update();
  EXPECT_EQ(count("missile"), 0);
  EXPECT_EQ(p_listener->count(MISSILE_DESTROYED_EVENT), 1);
  ASSERT_EQ(count("Explosion"), 1);
  // Where it died: the update moved it once more before deleting it.
  EXPECT_EQ(first("Explosion")->getPosition(), Vector(40, 17.5f));
}

// The target goes first, then the missile; a level-clear screen and sparks follow unless the
// game is already over.
TEST_F(MissileFlight, TheTargetGoesBeforeTheMissileAndTheLevelIsCleared) {
  struct Case {
    bool missile_first;
    bool game_over;
  };
  const Case cases[] = {{true, false}, {false, false}, {true, true}};
  qx::GameManager& game = qx::GameManager::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.missile_first << c.game_over);
    game.setGameOver(c.game_over);
    auto p_listener = new Listener({MISSILE_DESTROYED_EVENT, TARGET_DESTROYED_EVENT});
    auto p_target = new Target(Vector(10, 5));  // out of the missile's way
    auto p_missile = new Missile(Vector(40, 21), Vector(40, 2));
    qx::Object* p_1 = c.missile_first ? static_cast<qx::Object*>(p_missile) : p_target;
    qx::Object* p_2 = c.missile_first ? static_cast<qx::Object*>(p_target) : p_missile;
    qx::EventCollision hit(p_1, p_2, Vector(40, 17));
    EXPECT_EQ(p_missile->eventHandler(&hit), 1);
    EXPECT_TRUE(soundPlaying("hitTarget"));
    EXPECT_EQ(count("LevelClearScreen"), c.game_over ? 0 : 1);
    EXPECT_EQ(count("Particle") > 0, !c.game_over);  // the sparks
    qx::WorldManager::getInstance().update();
    EXPECT_EQ(count("target"), 0);
    EXPECT_EQ(count("missile"), 0);
    EXPECT_EQ(p_listener->heard,
              (std::vector<std::string>{TARGET_DESTROYED_EVENT, MISSILE_DESTROYED_EVENT}));
    ASSERT_EQ(count("Explosion"), 1);
    EXPECT_EQ(first("Explosion")->getPosition(), Vector(40, 17.5f));
    // Clear the field for the next case, without starting a level.
    if (auto p_screen = only<LevelClearScreen>("LevelClearScreen")) p_screen->cancel();
    qx::WorldManager& world = qx::WorldManager::getInstance();
    world.markForDelete(world.getAllObjects(true));
    world.update();
  }
}

// Neither the silo nor a laser blast touches the missile.
TEST_F(MissileFlight, OtherCollisionsAreIgnored) {
  auto p_silo = new MissileSilo;
  auto p_blast = new LaserBlast(Vector(40, 3));
  auto p_missile = new Missile(Vector(40, 21), Vector(40, 2));
  for (qx::Object* p_other :
       {static_cast<qx::Object*>(p_silo), static_cast<qx::Object*>(p_blast)}) {
    qx::EventCollision hit(p_missile, p_other, Vector(40, 18));
    EXPECT_EQ(p_missile->eventHandler(&hit), 1);
  }
  qx::WorldManager::getInstance().update();
  EXPECT_EQ(count("missile"), 1);
  EXPECT_EQ(count("Explosion"), 0);
}

}  // namespace
