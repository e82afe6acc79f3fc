/*
 * Turns the layout tables into stored levels and steps one index through them. startUp() builds
 * the layouts in array order, so a level's place in that array is both its index and its turn in
 * play. From then on nextLevel() stops the current level, advances the index and starts the
 * following one, while reset() puts the index back to 0. Walls outlive a stopped level because the
 * world holds them, so shutDown() has to mark them for deletion before it deletes the levels that
 * list them.
 */
#include "game/LevelManager.h"

#include <vector>

#include "engine/core/LogManager.h"
#include "engine/world/WorldManager.h"
#include "game/Level.h"
#include "game/MovingWall.h"
#include "game/Wall.h"
#include "game/WinScreen.h"
#include "game/audio.h"
#include "game/typeNames.h"

namespace {

// One wall of a layout: size, top-left cell, and for a moving wall its range and slowdown
// (range 0: a wall that stands still).
struct WallSpec {
  int width;
  int height;
  float x;
  float y;
  int range;
  int slowdown;
};

struct Layout {
  const char* name;
  qx::Vector target;
  std::vector<WallSpec> walls;
};

const Layout LEVEL_1 = {FIRST_LEVEL, {40, 3}, {{20, 3, 1, 12, 0, 0}, {52, 3, 29, 12, 0, 0}}};

// The last wall moves: with range 20 and slowdown 10 it shifts one cell on every 11th tick, so it
// goes from column 40 to column 60 in 220 ticks.
const Layout LEVEL_2 = {"Level2",
                        {3, 2},
                        {{7, 1, 7, 3, 0, 0},
                         {7, 1, 7, 20, 0, 0},
                         {1, 16, 7, 4, 0, 0},
                         {7, 1, 67, 3, 0, 0},
                         {7, 1, 67, 20, 0, 0},
                         {1, 16, 73, 4, 0, 0},
                         {10, 5, 18, 8, 0, 0},
                         {10, 5, 40, 8, 20, 10}}};

const Layout LEVEL_3 = {"Level3",
                        {75, 2},
                        {{45, 2, 0, 13, 0, 0},
                         {25, 2, 55, 13, 0, 0},
                         {29, 2, 0, 7, 0, 0},
                         {8, 2, 30, 7, 12, 10},
                         {30, 2, 51, 7, 0, 0}}};

const Layout LEVEL_4 = {"The U-Turn",
                        {40, 9},
                        {{20, 2, 10, 10, 0, 0},
                         {20, 2, 50, 10, 0, 0},
                         {2, 6, 10, 4, 0, 0},
                         {2, 6, 68, 4, 0, 0},
                         {2, 4, 50, 10, 0, 0},
                         {2, 4, 30, 10, 0, 0},
                         {22, 2, 30, 13, 0, 0}}};

// Moving walls do no collision tests, so a range has to fit its gap. The upper one is 5 wide and
// slides from column 30 to 45, covering 45 to 49 at its far end, just short of the wall at 50. The
// lower one ends on 40 to 44, beside the wall at 45.
const Layout LEVEL_5 = {"Level5",
                        {40, 8},
                        {{15, 1, 15, 3, 0, 0},
                         {15, 1, 50, 3, 0, 0},
                         {5, 1, 30, 3, 15, 15},
                         {20, 1, 15, 13, 0, 0},
                         {21, 1, 45, 13, 0, 0},
                         {5, 1, 35, 13, 5, 2},
                         {1, 10, 15, 3, 0, 0},
                         {1, 10, 65, 3, 0, 0}}};

// Creates the level's walls in layout order, sets its target and stores it with its walls
// inactive.
int build(const Layout& layout) {
  auto p_level = new Level(layout.name);
  for (const WallSpec& spec : layout.walls) {
    qx::Vector position(spec.x, spec.y);
    Wall* p_wall = spec.range > 0 ? new MovingWall(spec.width, spec.height, position, spec.range,
                                                   spec.slowdown)
                                  : new Wall(spec.width, spec.height, position);
    p_level->addObject(p_wall);
  }
  p_level->setTargetPosition(layout.target);
  p_level->stop();
  // The manager owns the level once this returns 0; on -1 ownership stays here.
  int result = LevelManager::getInstance().addLevel(p_level);
  if (result != 0) delete p_level;  // its walls stay in the world, inactive
  return result;
}

}  // namespace

LevelManager::LevelManager() : m_levels{}, m_level_count(0), m_current_level(0) {
  setType(LEVEL_MANAGER_TYPE);
}

LevelManager::~LevelManager() {
  for (Level*& p_level : m_levels) {
    // After shutDown() the slots are null and deleting null does nothing; otherwise this frees the
    // levels still stored.
    delete p_level;
    p_level = nullptr;
  }
}

LevelManager& LevelManager::getInstance() {
  static LevelManager instance;
  return instance;
}

int LevelManager::startUp() {
  if (isStarted()) {
    qx::LogManager::getInstance().writeLog("%s::startup(): Warning! %s already started.",
                                           getType().c_str(), getType().c_str());
    return -1;
  }
  for (const Layout* p_layout : {&LEVEL_1, &LEVEL_2, &LEVEL_3, &LEVEL_4, &LEVEL_5}) {
    if (build(*p_layout) != 0) return -1;
  }
  return Manager::startUp();
}

void LevelManager::shutDown() {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  for (int i = 0; i < m_level_count; i++) {
    if (!m_levels[i]) continue;
    // getObjects() returns a copy of the list, which has to be taken while the level still exists.
    world.markForDelete(m_levels[i]->getObjects());
    m_levels[i]->clearObjects();
    delete m_levels[i];
    m_levels[i] = nullptr;
  }
  m_level_count = 0;
  m_current_level = 0;
  Manager::shutDown();
}

int LevelManager::addLevel(Level* p_level) {
  if (m_level_count >= MAX_LEVELS) {
    qx::LogManager::getInstance().writeLog("Could not add level with name %s",
                                           p_level->getName().c_str());
    return -1;
  }
  m_levels[m_level_count++] = p_level;
  return 0;
}

Level* LevelManager::findLevel(const std::string& name) const {
  for (int i = 0; i < m_level_count; i++)
    if (m_levels[i] && m_levels[i]->getName() == name) return m_levels[i];
  return nullptr;
}

Level* LevelManager::getLevel(int index) const {
  return index >= 0 && index < m_level_count ? m_levels[index] : nullptr;
}

void LevelManager::nextLevel() {
  // With five levels, indices 0 to 3 move on, and index 4 goes to the win screen and leaves the
  // index unchanged.
  if (m_current_level < m_level_count - 1) {
    playSound("levelClear");
    m_levels[m_current_level]->stop();
    m_current_level++;
    m_levels[m_current_level]->start();
    return;
  }
  new WinScreen;  // the last level's walls stay
}

void LevelManager::reset() {
  // getLevel() gives null when no levels are stored, and then only the index is set. The first
  // level is not started here.
  if (Level* p_level = getLevel(m_current_level)) p_level->stop();
  m_current_level = 0;
}
