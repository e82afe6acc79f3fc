/*
 * Counts steps until its time is up and marks itself for deletion; the destructor then moves the
 * game on, unless the screen was cancelled or worldRunning() is false.
 */
#include "game/LevelClearScreen.h"

#include "engine/world/WorldManager.h"
#include "game/EventLevelClear.h"
#include "game/LevelManager.h"
#include "game/timebase.h"
#include "game/typeNames.h"
#include "game/world.h"

LevelClearScreen::LevelClearScreen() : m_cancelled(false) {
  m_display_seconds = 4;
  m_steps_shown = 0;
  setType(LEVEL_CLEAR_TYPE);
  setSprite("levelClear");
  registerInterest(qx::STEP_EVENT);
  setPosition(screenCentre());
}

LevelClearScreen::~LevelClearScreen() {
  if (m_cancelled || !worldRunning()) return;
  LevelManager::getInstance().nextLevel();
  // Raised after nextLevel(), so listeners hear it once the next level has started or the win
  // screen exists.
  EventLevelClear clear;
  qx::WorldManager::getInstance().onEvent(&clear);
}

int LevelClearScreen::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() != qx::STEP_EVENT) return 0;
  if (++m_steps_shown >= m_display_seconds * STEPS_PER_SECOND)
    qx::WorldManager::getInstance().markForDelete(this);
  return 1;
}

int LevelClearScreen::draw() {
  return Object::draw();
}
