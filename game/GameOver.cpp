/*
 * Runs two independent countdowns from step events, one for the background flashes and one for the
 * picture's life; deleting the object then hands over to a new start screen.
 */
#include "game/GameOver.h"

#include "engine/display/DisplayManager.h"
#include "engine/events/Event.h"
#include "engine/resources/Sprite.h"
#include "engine/world/WorldManager.h"
#include "game/GameStart.h"
#include "game/audio.h"
#include "game/typeNames.h"
#include "game/world.h"

GameOver::GameOver() {
  setType(GAME_OVER_TYPE);
  m_flash_period = 2;
  m_flash_countdown = 2;
  m_flashes_left = 5;
  m_flash_white = true;
  m_time_to_live = 0;
  // Without the sprite the life stays 0, and the first step already ends the screen.
  if (setSprite("gameover") == 0) {
    const qx::Sprite* p_sprite = getAnimation().getSprite();
    m_time_to_live = p_sprite->getFrameCount() * p_sprite->getSlowdown();
  }
  playSound("gameOverBlast");
  setPosition(screenCentre());
  registerInterest(qx::STEP_EVENT);
}

GameOver::~GameOver() {
  // Deletion outside a running world adds no start screen.
  if (worldRunning()) new GameStart;
}

int GameOver::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() != qx::STEP_EVENT) return 0;
  flash();
  if (--m_time_to_live < 0) qx::WorldManager::getInstance().markForDelete(this);
  return 1;
}

void GameOver::flash() {
  if (m_flashes_left <= 0) return;
  if (m_flash_countdown > 0) {
    m_flash_countdown--;
    return;
  }
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  if (m_flash_white) {
    display.setBackgroundColor(qx::WHITE);
    m_flash_white = false;
  } else {
    display.setBackgroundColor(qx::BLACK);
    // A flash counts once black is back, so the last one leaves the background black: 5 flashes x
    // 2 changes x 3 steps = 30 steps.
    m_flashes_left--;
    m_flash_white = true;
  }
  m_flash_countdown = m_flash_period;
}
