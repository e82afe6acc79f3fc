/*
 * Runs the level's clock on step events and turns its end, or the news that the missiles are gone,
 * into a LaserBlast at the target's own position.
 */
#include "game/Target.h"

#include "engine/world/WorldManager.h"
#include "game/EventOutOfMissiles.h"
#include "game/EventTargetDestroyed.h"
#include "game/LaserBlast.h"
#include "game/audio.h"
#include "game/typeNames.h"
#include "game/world.h"

Target::Target(qx::Vector position) {
  setSprite("target");
  setType(TARGET_TYPE);
  setPosition(position);
  registerInterest(OUT_OF_MISSILES_EVENT);
  registerInterest(qx::STEP_EVENT);
  playMusic("coreHum", true);
  m_countdown = LEVEL_STEPS;
}

Target::~Target() {
  stopMusic("coreHum");
  EventTargetDestroyed destroyed;
  qx::WorldManager::getInstance().onEvent(&destroyed);
}

int Target::eventHandler(const qx::Event* p_e) {
  const std::string type = p_e->getType();
  if (type == OUT_OF_MISSILES_EVENT) {
    // A last missile deleted as the world shuts down still tells the silo; no blast then.
    if (worldRunning()) new LaserBlast(getPosition());
    return 1;
  }
  if (type == qx::STEP_EVENT) {
    m_countdown--;
    // The count starts at 1815, so this look comes after 605 steps and the next after 1362.
    if (m_countdown == TARGET_FASTER_AT) setSprite("target-faster");
    if (m_countdown == TARGET_FASTEST_AT) setSprite("target-fastest");
    // Testing for exactly 0 gives one blast per countdown, since later steps take the count to -1
    // and below.
    if (m_countdown == 0) new LaserBlast(getPosition());
    return 1;
  }
  return 0;
}
