/*
 * Shows the start screen and turns a key into either a new game or the end of the program.
 * Starting a game builds the missile count, the silo and the timer, then puts this screen out of
 * action and begins the first level. While the screen is up, each draw lays the best game's time
 * over the picture.
 */
#include "game/GameStart.h"

#include "engine/core/GameManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventKeyboard.h"
#include "engine/resources/Sprite.h"
#include "engine/world/WorldManager.h"
#include "game/BestTimes.h"
#include "game/EventLevelClear.h"
#include "game/EventMissileFired.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "game/MissileCount.h"
#include "game/MissileSilo.h"
#include "game/TimerView.h"
#include "game/audio.h"
#include "game/screenLines.h"
#include "game/typeNames.h"

GameStart::GameStart() {
  setSprite("gameStart");
  setType(GAME_START_TYPE);
  setLocation(qx::CENTER_CENTER);
  setSolidness(qx::SPECTRAL);
  registerInterest(qx::KEYBOARD_EVENT);
  playMusic("menuMusic", true);
}

GameStart::~GameStart() = default;

int GameStart::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() != qx::KEYBOARD_EVENT) return 0;
  auto p_key = static_cast<const qx::EventKeyboard*>(p_e);
  if (p_key->getKey() == qx::Keyboard::P) start();
  if (p_key->getKey() == qx::Keyboard::Q) qx::GameManager::getInstance().setGameOver(true);
  return 1;
}

int GameStart::draw() {
  int result = Object::draw();
  // In the blank row above the picture's bottom frame; kept in the view string, where a
  // watcher's copy finds it.
  setViewString(screenLinesText({{2, getBestGameLine()}}));
  return result + drawScreenLines(*this, getViewString());
}

// Empty when no records are open or no game has been won, as 0 steps means no record. At 33 steps
// a second, 2409 steps read "BEST GAME 1:13.0".
std::string GameStart::getBestGameLine() {
  const BestTimes* p_best = BestTimes::game();
  if (!p_best || p_best->getGameSteps() <= 0) return "";
  return "BEST GAME " + timeText(p_best->getGameSteps());
}

// DemoDirector calls this too, so nothing here may depend on a key press.
void GameStart::start() {
  auto p_missiles = new MissileCount;
  p_missiles->setLocation(qx::BOTTOM_LEFT);
  p_missiles->setViewString("Missiles Left");
  p_missiles->setColor(qx::GREEN);
  p_missiles->setValue(MISSILES_PER_GAME);
  p_missiles->registerInterest(MISSILE_FIRED_EVENT);
  p_missiles->registerInterest(LEVEL_CLEAR_EVENT);

  new MissileSilo;

  auto p_time = new TimerView;
  p_time->setLocation(qx::BOTTOM_RIGHT);
  p_time->setViewString("Time Left");
  p_time->setColor(qx::GREEN);
  p_time->setStepsLeft(LEVEL_STEPS);
  p_time->setValue(LEVEL_SECONDS);
  p_time->registerInterest(qx::STEP_EVENT);
  p_time->registerInterest(LEVEL_CLEAR_EVENT);

  // An inactive object gets no events, so a P pressed during play cannot start a second game from
  // here.
  setActive(false);
  pauseMusic("menuMusic");
  // Comes last, when the silo and both views already exist; without a first level they stay, but
  // no level starts.
  if (Level* p_level = LevelManager::getInstance().findLevel(FIRST_LEVEL)) p_level->start();
}
