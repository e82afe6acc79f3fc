#include "game/LevelClearScreen.h"

#include <algorithm>

#include "engine/core/LogManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/world/WorldManager.h"
#include "game/BestTimes.h"
#include "game/EventLevelClear.h"
#include "game/LevelManager.h"
#include "game/MissileSilo.h"
#include "game/Target.h"
#include "game/screenLines.h"
#include "game/timebase.h"
#include "game/typeNames.h"
#include "game/world.h"

namespace {

// The blank rows of the picture the times are written in, counted from its bottom: under the
// big letters, and just above the frame.
const int TIME_ROW = 4;
const int GAME_ROW = 2;

// What the level-clear screens of one game hand on to the next: how many levels in a row the
// player has cleared from the first, their steps together, and the missiles left at the last
// clear. Every game begins at the first level, so its first clear starts afresh.
struct GameSoFar {
  int levels = 0;
  int steps = 0;
  int missiles_left = MISSILES_PER_GAME;
};
GameSoFar g_game;

}  // namespace

LevelClearScreen::LevelClearScreen()
    : m_cancelled(false), m_steps(0), m_new_best(false), m_game_steps(0), m_game_new_best(false) {
  m_display_seconds = 4;
  m_steps_shown = 0;
  setType(LEVEL_CLEAR_TYPE);
  setSprite("levelClear");
  registerInterest(qx::STEP_EVENT);
  setPosition(screenCentre());
  takeTime();
}

LevelClearScreen::~LevelClearScreen() {
  if (m_cancelled || !worldRunning()) return;
  // The last level's screen ending is the game won.
  if (BestTimes* p_best = BestTimes::game(); p_best && m_game_steps > 0) {
    p_best->recordGame(m_game_steps);
    qx::LogManager::getInstance().writeLog("BestTimes: the game won in %d steps; the best is %d",
                                           m_game_steps, p_best->getGameSteps());
  }
  LevelManager::getInstance().nextLevel();
  EventLevelClear clear;
  qx::WorldManager::getInstance().onEvent(&clear);
}

void LevelClearScreen::takeTime() {
  // The target that was hit is still in the world until the end of this frame.
  auto p_target = static_cast<const Target*>(firstOfType(TARGET_TYPE));
  if (!p_target) return;
  m_steps = LEVEL_STEPS - p_target->getCountdown();
  // The autopilot's games never count.
  auto p_silo = static_cast<const MissileSilo*>(firstOfType(SILO_TYPE));
  if (!p_silo || firstOfType(AUTOPILOT_TYPE)) return;
  const LevelManager& levels = LevelManager::getInstance();
  const int level = levels.getCurrentLevel();
  if (level == 0) g_game = GameSoFar();
  if (g_game.levels != level) return;  // not a game played from the first level
  // A new level grants at least one missile.
  const int missiles = std::max(g_game.missiles_left, 1) - p_silo->getMissilesLeft();
  g_game = GameSoFar{level + 1, g_game.steps + m_steps, p_silo->getMissilesLeft()};
  if (g_game.levels == levels.getLevelCount()) m_game_steps = g_game.steps;

  BestTimes* p_best = BestTimes::game();
  if (!p_best) return;
  m_new_best = p_best->recordLevel(level + 1, m_steps, missiles);
  qx::LogManager::getInstance().writeLog(
      "BestTimes: level %d cleared in %d steps with %d missiles; the best is %d steps, %d "
      "missiles",
      level + 1, m_steps, missiles, p_best->getLevelSteps(level + 1),
      p_best->getLevelMissiles(level + 1));
  const int best_game = p_best->getGameSteps();
  m_game_new_best = m_game_steps > 0 && (best_game == 0 || m_game_steps < best_game);
}

int LevelClearScreen::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() != qx::STEP_EVENT) return 0;
  if (++m_steps_shown >= m_display_seconds * STEPS_PER_SECOND)
    qx::WorldManager::getInstance().markForDelete(this);
  return 1;
}

std::string LevelClearScreen::getTimeLine() const {
  if (m_steps <= 0) return "";
  return "TIME " + timeText(m_steps) + (m_new_best ? NEW_BEST : "");
}

std::string LevelClearScreen::getGameLine() const {
  if (m_game_steps <= 0) return "";
  return "GAME " + timeText(m_game_steps) + (m_game_new_best ? NEW_BEST : "");
}

int LevelClearScreen::draw() {
  int result = Object::draw();
  // Kept in the view string, where a watcher's copy finds them.
  setViewString(screenLinesText({{TIME_ROW, getTimeLine()}, {GAME_ROW, getGameLine()}}));
  return result + drawScreenLines(*this, getViewString());
}
