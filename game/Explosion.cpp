/*
 * Takes a lifetime from the sprite once and counts it down on step events.
 */
#include "game/Explosion.h"

#include "engine/events/Event.h"
#include "engine/resources/Sprite.h"
#include "engine/world/WorldManager.h"
#include "game/typeNames.h"

Explosion::Explosion() {
  // If the sprite fails to load, the life of 0 ends on the first step.
  m_time_to_live = setSprite("explosion") == 0 ? getAnimation().getSprite()->getFrameCount() : 0;
  setType(EXPLOSION_TYPE);
  setSolidness(qx::SPECTRAL);
  registerInterest(qx::STEP_EVENT);
}

int Explosion::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() != qx::STEP_EVENT) return 0;
  if (--m_time_to_live <= 0) qx::WorldManager::getInstance().markForDelete(this);
  return 1;
}
