// The laser blast: its flight, its log lines, and the clean-up of a lost game, including a
// game lost while a level-clear screen is showing and a target firing twice.
#include "engine/core/GameManager.h"
#include "engine/events/EventCollision.h"
#include "engine/events/EventOut.h"
#include "engine/world/WorldManager.h"
#include "game/Explosion.h"
#include "game/GameStart.h"
#include "game/LaserBlast.h"
#include "game/Level.h"
#include "game/LevelClearScreen.h"
#include "game/LevelManager.h"
#include "game/MissileSilo.h"
#include "game/Wall.h"
#include "tests/game/GameHarness.h"

using qx::Vector;

namespace {

class Blast : public gametest::GameHarness {
 protected:
  void SetUp() override { start(); }

  // A game in play on level 1, begun from a start screen.
  void play() {
    key(qx::Keyboard::P, qx::KEY_PRESSED);
    ASSERT_EQ(count("MissileSilo"), 1);
  }
  // Plays a game down to its last missile and lets that one run into an object of the type,
  // then runs the frame that deletes them.
  void lastMissileInto(const std::string& type) {
    new GameStart;
    ASSERT_NO_FATAL_FAILURE(play());
    auto p_silo = only<MissileSilo>("MissileSilo");
    while (p_silo->getMissilesLeft() > 1) {
      mouse(qx::CLICKED, qx::Mouse::LEFT, Vector(40, 3));
      remove(first("missile"));
    }
    mouse(qx::CLICKED, qx::Mouse::LEFT, Vector(40, 3));
    qx::Object* p_missile = first("missile");
    ASSERT_NE(p_missile, nullptr);
    ASSERT_EQ(p_silo->getMissilesLeft(), 0);
    qx::EventCollision hit(p_missile, first(type), p_missile->getPosition());
    p_missile->eventHandler(&hit);
    frame();
  }
  // Ends a blast as the silo's contact would, and runs the deletion pass.
  void end(qx::Object* p_blast) { remove(p_blast); }

  LevelManager& levels = LevelManager::getInstance();
};

TEST_F(Blast, AimsAtTheSiloOnceAtOneCellPerStep) {
  auto p_silo = new MissileSilo;
  struct Case {
    Vector start;
    Vector direction;
  };
  const Case cases[] = {
      {Vector(40, 3), Vector(0, 1)},
      {Vector(0, 21), Vector(1, 0)},
      {Vector(37, 17), Vector(0.6f, 0.8f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.toString());
    auto p_blast = new LaserBlast(c.start);
    EXPECT_EQ(p_blast->getType(), "LaserBlast");
    EXPECT_EQ(spriteOf(p_blast), "laserBlast");
    EXPECT_EQ(p_blast->getSolidness(), qx::SOFT);
    EXPECT_EQ(p_blast->getAltitude(), 4);
    EXPECT_EQ(p_blast->getPosition(), c.start);
    EXPECT_EQ(p_blast->getSpeed(), 1.0f);
    EXPECT_NEAR(p_blast->getDirection().getX(), c.direction.getX(), 1e-6);
    EXPECT_NEAR(p_blast->getDirection().getY(), c.direction.getY(), 1e-6);
    EXPECT_TRUE(soundPlaying("coreLaserBlast"));
  }
  // The direction is fixed: the blast does not follow a silo that moves.
  qx::Object* p_blast = first("LaserBlast");
  p_silo->setPosition(Vector(10, 21));
  step();
  EXPECT_NEAR(p_blast->getDirection().getY(), 1, 1e-6);
}

// Without a silo in the world it still flies to where the silo stands: (40, 21).
TEST_F(Blast, WithoutASiloItAimsAtTheSilosPlace) {
  struct Case {
    Vector start;
    Vector direction;
  };
  const Case cases[] = {{Vector(40, 3), Vector(0, 1)}, {Vector(60, 6), Vector(-0.8f, 0.6f)}};
  for (const Case& c : cases) {
    auto p_blast = new LaserBlast(c.start);
    EXPECT_NEAR(p_blast->getDirection().getX(), c.direction.getX(), 1e-6) << c.start.toString();
    EXPECT_NEAR(p_blast->getDirection().getY(), c.direction.getY(), 1e-6) << c.start.toString();
  }
}

TEST_F(Blast, CollisionAndOutLogLines) {
  auto p_silo = new MissileSilo;
  auto p_wall = new Wall(5, 1, Vector(2, 2));
  auto p_blast = new LaserBlast(Vector(40, 3));
  qx::WorldManager& world = qx::WorldManager::getInstance();

  qx::EventCollision with_wall(p_blast, p_wall, Vector(40, 3));
  EXPECT_EQ(p_blast->eventHandler(&with_wall), 1);
  EXPECT_EQ(newLines(), std::vector<std::string>{"Laser Blast collided with something"});
  world.update();
  EXPECT_EQ(count("LaserBlast"), 1);  // walls do not stop it

  // The silo on either side of the event.
  for (bool silo_first : {true, false}) {
    auto p_next = new LaserBlast(Vector(40, 3));
    qx::EventCollision with_silo(silo_first ? static_cast<qx::Object*>(p_silo) : p_next,
                                 silo_first ? static_cast<qx::Object*>(p_next) : p_silo,
                                 Vector(40, 21));
    EXPECT_EQ(p_next->eventHandler(&with_silo), 1);
    EXPECT_EQ(newLines(), (std::vector<std::string>{"Laser Blast collided with something",
                                                    "Laser blast collided with silo!"}));
    EXPECT_EQ(world.markForDelete(p_next), 0);  // already marked: marking again is a no-op
  }

  qx::EventOut out;
  EXPECT_EQ(p_blast->eventHandler(&out), 1);
  EXPECT_EQ(newLines(), std::vector<std::string>{"Laser Blast out of bounds"});
  world.update();
  EXPECT_EQ(count("LaserBlast"), 0);
}

// Fired from level 1's target, the blast passes through the wall below it, reaches the silo
// and ends the game in that frame.
TEST_F(Blast, FlyingThroughAWallToTheSilo) {
  new GameStart;
  ASSERT_NO_FATAL_FAILURE(play());
  new LaserBlast(first("target")->getPosition());
  newLines();
  bool over = false;
  for (int i = 0; i < 60 && !over; i++) {
    frame();
    over = count("gameOver") == 1;
    EXPECT_EQ(m_log.has("Laser blast collided with silo!"), over) << i;
  }
  ASSERT_TRUE(over);
  EXPECT_EQ(m_log.count("Laser blast collided with silo!"), 1);
  // Wall contacts, at least one per row of the wall, and the silo's.
  EXPECT_GE(m_log.count("Laser Blast collided with something"), 4);
  EXPECT_EQ(count("MissileSilo"), 0);
}

// With no missiles left the target fires, but only if it is still there: the last missile
// hitting it takes it out of the world before the silo says it is out of missiles.
TEST_F(Blast, TheLastMissileEndingOnAWallFiresTheBlast) {
  ASSERT_NO_FATAL_FAILURE(lastMissileInto("Wall"));
  EXPECT_EQ(count("LaserBlast"), 1);
  EXPECT_EQ(count("LevelClearScreen"), 0);
}

TEST_F(Blast, TheLastMissileHittingTheTargetFiresNone) {
  ASSERT_NO_FATAL_FAILURE(lastMissileInto("target"));
  EXPECT_EQ(count("LaserBlast"), 0);
  EXPECT_EQ(count("LevelClearScreen"), 1);
}

// What a lost game clears: missile, silo (and reticle), target, both views and a pending
// level-clear screen. Walls go inactive through the level manager; explosions, other blasts
// and the start screen that began the game stay.
TEST_F(Blast, TheCleanUpOfALostGame) {
  auto p_start = new GameStart;
  ASSERT_NO_FATAL_FAILURE(play());
  mouse(qx::CLICKED, qx::Mouse::LEFT, Vector(40, 3));
  ASSERT_EQ(count("missile"), 1);
  new Explosion;
  new LevelClearScreen;
  new LaserBlast(Vector(70, 3));
  auto p_blast = new LaserBlast(Vector(40, 3));
  ASSERT_EQ(count("Wall"), 2);

  end(p_blast);
  EXPECT_EQ(count("missile"), 0);
  EXPECT_EQ(count("MissileSilo"), 0);
  EXPECT_EQ(count("Reticle"), 0);
  EXPECT_EQ(count("target"), 0);
  EXPECT_EQ(count("missileCount"), 0);
  EXPECT_EQ(count("LevelClearScreen"), 0);
  EXPECT_EQ(count("Wall"), 0);
  EXPECT_EQ(countAll("Wall"), 30);
  EXPECT_EQ(levels.getCurrentLevel(), 0);
  EXPECT_EQ(count("gameOver"), 1);
  EXPECT_FALSE(soundPlaying("coreLaserBlast"));
  EXPECT_FALSE(musicPlaying("coreHum"));

  // Still there: the explosion, the missile's own explosion, the other blast and the
  // inactive start screen.
  EXPECT_EQ(count("Explosion"), 2);
  EXPECT_EQ(count("LaserBlast"), 1);
  EXPECT_EQ(countAll("GameStart"), 1);
  EXPECT_FALSE(p_start->isActive());
}

// The second blast of a game (a target fires twice when its time and the missiles run out
// together) finds the game already lost: one game-over object, whether both blasts end in
// the same frame or one after the other.
TEST_F(Blast, ASecondBlastOfTheSameGameBringsNoSecondGameOver) {
  new GameStart;
  for (bool same_frame : {true, false}) {
    SCOPED_TRACE(same_frame);
    ASSERT_NO_FATAL_FAILURE(play());
    auto p_first = new LaserBlast(Vector(40, 3));
    auto p_second = new LaserBlast(Vector(40, 3));
    qx::WorldManager::getInstance().markForDelete(p_first);
    if (same_frame) qx::WorldManager::getInstance().markForDelete(p_second);
    frame();
    if (!same_frame) end(p_second);
    EXPECT_EQ(count("gameOver"), 1);
    // Let the game-over object run out and bring back one start screen.
    for (int i = 0; i < 500 && count("gameOver") > 0; i++) frame();
    ASSERT_EQ(count("GameStart"), 1);
    EXPECT_EQ(count("gameOver"), 0);
  }
}

// A target hit while a blast flies shows the level-clear screen; when the blast then ends the
// game, that screen goes without starting level 2: the field is empty, and the next game
// begins on level 1.
TEST_F(Blast, AGameLostDuringTheLevelClearScreenLeavesAnEmptyField) {
  new GameStart;
  ASSERT_NO_FATAL_FAILURE(play());
  auto p_blast = new LaserBlast(first("target")->getPosition());
  mouse(qx::CLICKED, qx::Mouse::LEFT, Vector(40, 3));
  qx::Object* p_missile = first("missile");
  qx::EventCollision hit(p_missile, first("target"), Vector(40, 3));
  p_missile->eventHandler(&hit);
  frame();
  ASSERT_EQ(count("LevelClearScreen"), 1);
  ASSERT_EQ(count("target"), 0);

  end(p_blast);
  EXPECT_EQ(count("LevelClearScreen"), 0);
  EXPECT_EQ(levels.getCurrentLevel(), 0);
  EXPECT_EQ(count("target"), 0);
  EXPECT_EQ(count("Wall"), 0);
  EXPECT_FALSE(musicPlaying("coreHum"));
  EXPECT_FALSE(soundPlaying("levelClear"));
  EXPECT_EQ(count("WinScreen"), 0);

  for (int i = 0; i < 500 && count("GameStart") == 0; i++) frame();
  ASSERT_EQ(count("GameStart"), 1);
  EXPECT_EQ(count("target"), 0);
  ASSERT_NO_FATAL_FAILURE(play());
  EXPECT_EQ(levels.getCurrentLevel(), 0);
  ASSERT_EQ(count("target"), 1);
  EXPECT_EQ(first("target")->getPosition(), Vector(40, 3));
  qx::ObjectList first_walls = levels.getLevel(0)->getObjects();
  for (qx::ObjectListIterator li(&first_walls); !li.isDone(); li.next())
    EXPECT_TRUE(li.currentObject()->isActive());
  EXPECT_EQ(count("Wall"), 2);
}

}  // namespace
