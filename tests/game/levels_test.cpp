// The level manager: the five layouts as built, moving from level to level, the win screen
// after the last, going back after a lost game, and a full level table.
#include <vector>

#include "engine/world/WorldManager.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "game/MovingWall.h"
#include "game/Wall.h"
#include "tests/game/GameHarness.h"

using qx::Vector;

namespace {

// One expected wall: size in cells, then position. Entries with four numbers leave range and
// slowdown at 0, which marks a wall that stands still; {10, 5, 40, 8, 20, 10} is a 10 by 5 wall at
// (40, 8) with range 20 and slowdown 10.
struct WallLayout {
  int width, height;
  float x, y;
  int range = 0, slowdown = 0;  // a moving wall's
};

// The walls are compared by index, so they must be listed in the order in which the level holds
// them.
struct LevelLayout {
  const char* name;
  Vector target;
  std::vector<WallLayout> walls;
};

// The walls number 2 + 8 + 5 + 7 + 8 = 30, the total the start-up test expects. A changed layout
// needs its entry here changed, and perhaps that total.
const LevelLayout LAYOUTS[] = {
    {"Level1", {40, 3}, {{20, 3, 1, 12}, {52, 3, 29, 12}}},
    {"Level2",
     {3, 2},
     {{7, 1, 7, 3},
      {7, 1, 7, 20},
      {1, 16, 7, 4},
      {7, 1, 67, 3},
      {7, 1, 67, 20},
      {1, 16, 73, 4},
      {10, 5, 18, 8},
      {10, 5, 40, 8, 20, 10}}},
    {"Level3",
     {75, 2},
     {{45, 2, 0, 13}, {25, 2, 55, 13}, {29, 2, 0, 7}, {8, 2, 30, 7, 12, 10}, {30, 2, 51, 7}}},
    {"The U-Turn",
     {40, 9},
     {{20, 2, 10, 10},
      {20, 2, 50, 10},
      {2, 6, 10, 4},
      {2, 6, 68, 4},
      {2, 4, 50, 10},
      {2, 4, 30, 10},
      {22, 2, 30, 13}}},
    {"Level5",
     {40, 8},
     {{15, 1, 15, 3},
      {15, 1, 50, 3},
      {5, 1, 30, 3, 15, 15},
      {20, 1, 15, 13},
      {21, 1, 45, 13},
      {5, 1, 35, 13, 5, 2},
      {1, 10, 15, 3},
      {1, 10, 65, 3}}},
};

// Collects a level's walls, inactive ones included, so that they can be indexed. The pointers are
// borrowed from the level.
std::vector<qx::Object*> wallsOf(const Level* p_level) {
  std::vector<qx::Object*> walls;
  qx::ObjectList list = p_level->getObjects();
  for (qx::ObjectListIterator li(&list); !li.isDone(); li.next())
    walls.push_back(li.currentObject());
  return walls;
}

// Unlike count("Wall"), which looks at the whole world, this tells which level the active walls
// belong to.
int activeWallsOf(const Level* p_level) {
  int n = 0;
  for (qx::Object* p_o : wallsOf(p_level)) n += p_o->isActive();
  return n;
}

// The default start() also starts the level manager, so the five levels are built before each test
// body, but none is being played.
class Levels : public gametest::GameHarness {
 protected:
  void SetUp() override { start(); }
  LevelManager& levels = LevelManager::getInstance();
};

TEST_F(Levels, StartUpBuildsThirtyInactiveWalls) {
  EXPECT_EQ(levels.getLevelCount(), 5);
  EXPECT_EQ(levels.getCurrentLevel(), 0);
  EXPECT_EQ(countAll("Wall"), 30);
  EXPECT_EQ(count("Wall"), 0);
  EXPECT_EQ(count("target"), 0);
}

// Each moving wall's range is its first travel, and its slowdown shows in how many ticks its
// first move takes.
TEST_F(Levels, EachLevelIsBuiltAsLaidOut) {
  for (int i = 0; i < 5; i++) {
    const LevelLayout& layout = LAYOUTS[i];
    SCOPED_TRACE(layout.name);
    Level* p_level = levels.getLevel(i);
    ASSERT_NE(p_level, nullptr);
    EXPECT_EQ(p_level->getName(), layout.name);
    EXPECT_EQ(p_level->getTargetPosition(), layout.target);
    std::vector<qx::Object*> walls = wallsOf(p_level);
    // Fatal, because the loop below indexes both lists with the same number.
    ASSERT_EQ(walls.size(), layout.walls.size());
    for (size_t w = 0; w < walls.size(); w++) {
      const WallLayout& expected = layout.walls[w];
      SCOPED_TRACE(w + 1);
      auto p_wall = dynamic_cast<Wall*>(walls[w]);
      ASSERT_NE(p_wall, nullptr);
      EXPECT_FALSE(p_wall->isActive());
      EXPECT_EQ(p_wall->getWidth(), expected.width);
      EXPECT_EQ(p_wall->getHeight(), expected.height);
      EXPECT_EQ(p_wall->getPosition(), Vector(expected.x, expected.y));
      auto p_moving = dynamic_cast<MovingWall*>(p_wall);
      // Fails both ways: for a wall that should move and does not, and for a still wall built as a
      // moving one.
      ASSERT_EQ(p_moving != nullptr, expected.range > 0);
      if (!p_moving) continue;
      // Read before advance() is called, since the ticks below set the wall moving.
      EXPECT_EQ(p_moving->getTravel(), expected.range);
      int ticks = 0;
      // The limit of 100 ends the loop if the wall never moves.
      while (p_moving->getPosition().getX() == expected.x && ticks < 100) {
        p_moving->advance();
        ticks++;
      }
      // The wall waits out its slowdown and moves on the tick after: a slowdown of 10 gives 11
      // ticks, and 2 gives 3.
      EXPECT_EQ(ticks, expected.slowdown + 1);
    }
  }
}

TEST_F(Levels, FindLevelMatchesNamesExactly) {
  EXPECT_EQ(levels.findLevel("The U-Turn"), levels.getLevel(3));
  EXPECT_EQ(levels.findLevel("Level1"), levels.getLevel(0));
  // Differs from the first level's name only in case.
  EXPECT_EQ(levels.findLevel("level1"), nullptr);
  EXPECT_EQ(levels.findLevel("Level6"), nullptr);
}

// Played through: each cleared level hides its walls and shows the next one's with its
// target; after the last, the win screen comes and the last walls stay.
TEST_F(Levels, NextLevelMovesOnAndEndsWithTheWinScreen) {
  // Starts the first level directly, without a start screen; the loop then makes the four moves
  // from index 0 to index 4.
  levels.getLevel(0)->start();
  for (int next = 1; next < 5; next++) {
    SCOPED_TRACE(next);
    // The old target has to go first, because the checks below expect exactly one target and take
    // it for the new level's.
    remove(first("target"));  // hit by a missile
    levels.nextLevel();
    EXPECT_TRUE(soundPlaying("levelClear"));
    EXPECT_EQ(levels.getCurrentLevel(), next);
    EXPECT_EQ(activeWallsOf(levels.getLevel(next - 1)), 0);
    EXPECT_EQ(activeWallsOf(levels.getLevel(next)), static_cast<int>(LAYOUTS[next].walls.size()));
    // The same number across the whole world shows that no third level has active walls.
    EXPECT_EQ(count("Wall"), static_cast<int>(LAYOUTS[next].walls.size()));
    ASSERT_EQ(count("target"), 1);
    EXPECT_EQ(first("target")->getPosition(), LAYOUTS[next].target);
  }
  remove(first("target"));
  // Called on the last level, this leaves the index at 4 and the eight walls of Level5 active, and
  // no new target appears.
  levels.nextLevel();
  EXPECT_EQ(count("WinScreen"), 1);
  EXPECT_EQ(levels.getCurrentLevel(), 4);
  EXPECT_EQ(count("Wall"), 8);
  EXPECT_EQ(count("target"), 0);
}

TEST_F(Levels, ResetHidesTheLevelBeingPlayedAndGoesBackToTheFirst) {
  levels.getLevel(0)->start();
  levels.nextLevel();
  levels.nextLevel();
  ASSERT_EQ(levels.getCurrentLevel(), 2);
  // Two moves from index 0 lead to Level3, which has five walls.
  ASSERT_EQ(count("Wall"), 5);
  levels.reset();
  EXPECT_EQ(levels.getCurrentLevel(), 0);
  // Going back to the first level does not start it: its own walls stay inactive too.
  EXPECT_EQ(count("Wall"), 0);
}

TEST_F(Levels, AFullTableRefusesTheNextLevel) {
  // Fills the table from 5 levels up to the limit of 50, with the names extra5 to extra49.
  for (int i = levels.getLevelCount(); i < MAX_LEVELS; i++)
    ASSERT_EQ(levels.addLevel(new Level("extra" + std::to_string(i))), 0);
  // Drops the lines logged so far, so that the comparison below sees only the refusal.
  newLines();
  // A local will do here because the table refuses it; a level that was accepted would have to
  // outlive this test body.
  Level spare("Spare");
  EXPECT_EQ(levels.addLevel(&spare), -1);
  EXPECT_EQ(levels.getLevelCount(), 50);
  EXPECT_EQ(levels.findLevel("Spare"), nullptr);
  EXPECT_EQ(newLines(), std::vector<std::string>{"Could not add level with name Spare"});
}

TEST_F(Levels, ShutDownRemovesTheWalls) {
  levels.shutDown();
  // Objects marked for deletion stay in the world until a deletion pass, so one has to run before
  // the count. countAll() would also find walls that were merely inactive.
  qx::WorldManager::getInstance().update();
  EXPECT_EQ(countAll("Wall"), 0);
  EXPECT_EQ(levels.getLevelCount(), 0);
}

}  // namespace
