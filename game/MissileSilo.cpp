/*
 * Turns clicks into missiles and keeps the rules for when one may leave. fire() lets a shot go
 * with no missile in flight, at least one left and no hold. The events that come back reopen it: a
 * destroyed missile frees the next shot, while a destroyed target holds fire until the level-clear
 * event. The count of missiles carries on from level to level.
 */
#include "game/MissileSilo.h"

#include "engine/core/GameManager.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"
#include "engine/world/WorldManager.h"
#include "game/EventLevelClear.h"
#include "game/EventMissileDestroyed.h"
#include "game/EventOutOfMissiles.h"
#include "game/EventTargetDestroyed.h"
#include "game/Missile.h"
#include "game/Reticle.h"
#include "game/typeNames.h"
#include "game/world.h"

// An 80 by 24 world gives (40, 21). A laser blast also aims here when it finds no silo.
qx::Vector siloHome() {
  return qx::Vector(worldWidth() * 0.5f, worldHeight() - 3);
}

MissileSilo::MissileSilo() {
  setSprite("silo");
  setType(SILO_TYPE);
  setPosition(siloHome());
  registerInterest(qx::KEYBOARD_EVENT);
  registerInterest(qx::MOUSE_EVENT);
  registerInterest(MISSILE_DESTROYED_EVENT);
  registerInterest(TARGET_DESTROYED_EVENT);
  registerInterest(LEVEL_CLEAR_EVENT);
  m_p_reticle = new Reticle;
  m_missile_in_flight = false;
  m_missiles_left = MISSILES_PER_GAME;
  m_hold_fire = false;
}

MissileSilo::~MissileSilo() {
  qx::WorldManager::getInstance().markForDelete(m_p_reticle);
}

int MissileSilo::eventHandler(const qx::Event* p_e) {
  const std::string type = p_e->getType();
  if (type == qx::KEYBOARD_EVENT) {
    auto p_key = static_cast<const qx::EventKeyboard*>(p_e);
    if (p_key->getKey() == qx::Keyboard::Q && p_key->getKeyboardAction() == qx::KEY_PRESSED) {
      qx::WorldManager::getInstance().markForDelete(this);
      qx::GameManager::getInstance().setGameOver();
    }
    return 1;
  }
  if (type == qx::MOUSE_EVENT) {
    auto p_mouse = static_cast<const qx::EventMouse*>(p_e);
    // Nothing is fired into a paused game.
    if (p_mouse->getMouseAction() == qx::CLICKED && p_mouse->getMouseButton() == qx::Mouse::LEFT &&
        !qx::GameManager::getInstance().isPaused())
      fire(p_mouse->getMousePosition());
    return 1;
  }
  if (type == MISSILE_DESTROYED_EVENT) {
    m_missile_in_flight = false;
    // The count drops at launch, so 0 here means the last missile has already ended. Announcing it
    // at launch would come while that missile could still hit.
    if (m_missiles_left <= 0) {
      EventOutOfMissiles out;
      qx::WorldManager::getInstance().onEvent(&out);
    }
    return 1;
  }
  if (type == TARGET_DESTROYED_EVENT) {
    m_hold_fire = true;
    return 0;
  }
  if (type == LEVEL_CLEAR_EVENT) {
    m_hold_fire = false;
    // Every level can be tried at least once.
    if (m_missiles_left <= 0) m_missiles_left = 1;
    return 0;
  }
  return 0;
}

void MissileSilo::fire(qx::Vector target) {
  // A refused click is dropped, not kept for later.
  if (m_missile_in_flight || m_missiles_left < 1 || m_hold_fire) return;
  new Missile(getPosition(), target);
  m_missile_in_flight = true;
  m_missiles_left--;
}
