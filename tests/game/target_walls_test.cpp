// The target's countdown and its shots, explosions, and walls standing and moving.
#include <SFML/Graphics.hpp>

#include <limits>
#include <utility>
#include <vector>

#include "engine/display/DisplayManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/Sprite.h"
#include "engine/world/WorldManager.h"
#include "engine/world/geometry.h"
#include "game/EventOutOfMissiles.h"
#include "game/EventTargetDestroyed.h"
#include "game/Explosion.h"
#include "game/MovingWall.h"
#include "game/Target.h"
#include "game/Wall.h"
#include "tests/game/GameHarness.h"
#include "tests/support/Probe.h"
#include "tests/support/ReferenceCharacters.h"

using gametest::Listener;
using qx::Vector;

namespace {

class TargetTest : public gametest::GameHarness {
 protected:
  void SetUp() override { start({.assets = true, .levels = false}); }
};

// Counted after each step's decrement: the sprite changes at 1210 and 453 steps left and the
// blast comes at 0; the count then runs on below 0 without another shot.
TEST_F(TargetTest, CountdownStages) {
  auto p_target = new Target(Vector(40, 5));
  EXPECT_EQ(p_target->getType(), "target");
  EXPECT_EQ(spriteOf(p_target), "target");
  EXPECT_TRUE(musicPlaying("coreHum"));
  struct Stage {
    int steps;  // since creation
    const char* sprite;
    int blasts;
  };
  const Stage stages[] = {
      {604, "target", 0},          {605, "target-faster", 0},   {1361, "target-faster", 0},
      {1362, "target-fastest", 0}, {1814, "target-fastest", 0}, {1815, "target-fastest", 1},
      {1900, "target-fastest", 1},
  };
  int done = 0;
  for (const Stage& stage : stages) {
    steps(stage.steps - done);
    done = stage.steps;
    SCOPED_TRACE(stage.steps);
    EXPECT_EQ(p_target->getCountdown(), 1815 - stage.steps);
    EXPECT_EQ(spriteOf(p_target), stage.sprite);
    EXPECT_EQ(count("LaserBlast"), stage.blasts);
  }
  ASSERT_EQ(count("LaserBlast"), 1);
  EXPECT_EQ(first("LaserBlast")->getPosition(), Vector(40, 5));
}

TEST_F(TargetTest, FiresOnMissileOutAndTwiceWhenThatComesWithTheCountsEnd) {
  new Target(Vector(40, 5));
  raise(OUT_OF_MISSILES_EVENT);
  EXPECT_EQ(count("LaserBlast"), 1);
  steps(1814);
  EXPECT_EQ(count("LaserBlast"), 1);
  step();  // the count reaches 0 in the same step as a second "missileOut"
  raise(OUT_OF_MISSILES_EVENT);
  EXPECT_EQ(count("LaserBlast"), 3);
}

TEST_F(TargetTest, DestructionSilencesTheHumAndTellsTheSilo) {
  auto p_listener = new Listener({TARGET_DESTROYED_EVENT});
  auto p_target = new Target(Vector(40, 5));
  ASSERT_TRUE(musicPlaying("coreHum"));
  remove(p_target);
  EXPECT_FALSE(musicPlaying("coreHum"));
  EXPECT_EQ(p_listener->heard, std::vector<std::string>{TARGET_DESTROYED_EVENT});
}

// An explosion lives as many steps as its sprite has frames, whatever the sprite's slowdown.
TEST_F(TargetTest, AnExplosionLivesItsSpritesFrameCount) {
  int frames_in_sprite = qx::ResourceManager::getInstance().getSprite("explosion")->getFrameCount();
  ASSERT_GT(frames_in_sprite, 1);
  auto p_explosion = new Explosion;
  EXPECT_EQ(p_explosion->getType(), "Explosion");
  EXPECT_EQ(p_explosion->getSolidness(), qx::SPECTRAL);
  EXPECT_EQ(p_explosion->getTimeToLive(), frames_in_sprite);
  frames(frames_in_sprite - 1);
  EXPECT_EQ(count("Explosion"), 1);
  frame();
  EXPECT_EQ(count("Explosion"), 0);
}

TEST_F(TargetTest, WallsCoverTheirBox) {
  auto p_wall = new Wall(5, 3, Vector(10, 4));
  EXPECT_EQ(p_wall->getType(), "Wall");
  EXPECT_EQ(p_wall->getSolidness(), qx::HARD);
  EXPECT_EQ(p_wall->getBox(), qx::Box(Vector(0, 0), 5, 3));
  EXPECT_EQ(qx::getWorldBox(p_wall), qx::Box(Vector(10, 4), 5, 3));

  // A one-cell object (its box reaches half a cell around its position) at cell centres.
  auto p_probe = new qxtest::Probe("probe", Vector(0, 0));
  struct Case {
    Vector where;
    bool touches;
  };
  const Case cases[] = {
      {Vector(10, 4), true},     {Vector(14, 6), true},    {Vector(12, 5), true},
      {Vector(15.6f, 5), false}, {Vector(9.4f, 5), false}, {Vector(12, 7.6f), false},
      {Vector(12, 3.4f), false},
  };
  qx::WorldManager& world = qx::WorldManager::getInstance();
  for (const Case& c : cases) {
    qx::ObjectList hits = world.getCollisions(p_probe, c.where);
    EXPECT_EQ(hits.getCount(), c.touches ? 1 : 0) << c.where.toString();
  }
}

// Without a window every cell fails to draw: one line per draw call, then the wall gives up.
TEST_F(TargetTest, AWallThatCannotDrawSaysSoOncePerCall) {
  auto p_wall = new Wall(5, 3, Vector(10, 4));
  EXPECT_EQ(p_wall->draw(), -1);
  EXPECT_EQ(p_wall->draw(), -1);
  EXPECT_EQ(newLines(), (std::vector<std::string>{"Failed to draw wall", "Failed to draw wall"}));
}

// Range 20, slowdown 10: one move per 11 ticks, 20 to the right, 20 back, and again.
TEST_F(TargetTest, AMovingWallTravelsItsRangeAndBack) {
  auto p_wall = new MovingWall(10, 5, Vector(40, 8), 20, 10);
  EXPECT_EQ(p_wall->getType(), "Wall");
  int expected_x = 40;
  for (int tick = 1; tick <= 11 * 60; tick++) {
    p_wall->advance();
    if (tick % 11 == 0) {
      int move = tick / 11;  // 1-based
      expected_x += (move - 1) % 40 < 20 ? 1 : -1;
    }
    ASSERT_EQ(p_wall->getPosition().getX(), expected_x) << "tick " << tick;
    ASSERT_EQ(p_wall->getPosition().getY(), 8);
  }
  EXPECT_EQ(expected_x, 60);  // 60 moves: 20 right, 20 back, 20 right again
}

// In the game loop it ticks on its step and again before it is drawn: two moves in 11 frames.
TEST_F(TargetTest, AMovingWallTicksTwiceAFrame) {
  auto p_wall = new MovingWall(10, 5, Vector(40, 8), 20, 10);
  frames(5);
  EXPECT_EQ(p_wall->getPosition().getX(), 40);
  frame();
  EXPECT_EQ(p_wall->getPosition().getX(), 41);
  frames(5);
  EXPECT_EQ(p_wall->getPosition().getX(), 42);
  // Inactive, it neither steps nor draws, so it stands still.
  p_wall->setActive(false);
  frames(30);
  EXPECT_EQ(p_wall->getPosition().getX(), 42);
}

// Walls drawn in a window of 40 x 20 cells of 16 x 24 pixels.
class WallsInAWindow : public gametest::GameHarness {
 protected:
  void SetUp() override {
    start({.assets = false,
           .levels = false,
           .window = true,
           .config = "window_horizontal_pixels:640,window_vertical_pixels:480,"
                     "window_horizontal_chars:40,window_vertical_chars:20,font_scale:1,"});
  }
};

// A wall of 3 x 2 at (5.7, 3.2) fills the cells from its truncated position: columns 5 to 7,
// rows 3 and 4, and nothing else.
TEST_F(WallsInAWindow, AWallDrawsOneCharacterPerCell) {
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  ASSERT_TRUE(display.hasWindow());
  display.presentFrame();
  Wall wall(3, 2, Vector(5.7f, 3.2f));
  EXPECT_EQ(wall.draw(), 0);
  EXPECT_EQ(qxtest::cellsIn(qxtest::captureWindow(*display.drawDirectly()), sf::Color::White),
            (std::vector<std::pair<int, int>>{{5, 3}, {6, 3}, {7, 3}, {5, 4}, {6, 4}, {7, 4}}));
  EXPECT_TRUE(newLines().empty());
}

// A wall's box can be any size a server sends a watcher: only the cells in view are drawn, so a
// wall a million cells a side costs what the window's cells cost, and a wall out of view or
// placed at no number at all costs nothing.
TEST_F(WallsInAWindow, AWallDrawsOnlyTheCellsInView) {
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  ASSERT_TRUE(display.hasWindow());
  std::vector<std::pair<int, int>> every_cell;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 40; x++) every_cell.emplace_back(x, y);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Vector position;
    int width, height;
    std::vector<std::pair<int, int>> cells;
  };
  const Case cases[] = {
      {"a million cells a side", Vector(-500000, -500000), 1000000, 1000000, every_cell},
      {"reaching in from the far left", Vector(-1e9f, 2), 1000000000, 1, {}},
      {"reaching in from the left", Vector(-999997, 19), 1000000, 1, {{0, 19}, {1, 19}, {2, 19}}},
      {"beyond the right edge", Vector(40, 0), 5, 5, {}},
      {"far off", Vector(3e30f, 2e30f), 1000000, 1000000, {}},
      {"at no number", Vector(nan, 3), 5, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display.presentFrame();
    Wall wall(c.width, c.height, c.position);
    EXPECT_EQ(wall.draw(), 0);
    EXPECT_EQ(qxtest::cellsIn(qxtest::captureWindow(*display.drawDirectly()), sf::Color::White),
              c.cells);
  }
  EXPECT_TRUE(newLines().empty());
}

using NoAssets = gametest::GameHarness;

TEST_F(NoAssets, AnExplosionWithoutItsSpriteGoesOnItsFirstStep) {
  ASSERT_NO_FATAL_FAILURE(start({.assets = false, .levels = false}));
  auto p_explosion = new Explosion;
  EXPECT_EQ(p_explosion->getTimeToLive(), 0);
  frame();
  EXPECT_EQ(count("Explosion"), 0);
}

}  // namespace
