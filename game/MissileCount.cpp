/*
 * Keeps its own displayed number in step with missile and level events, after offering each event
 * to the base view, whose nonzero answer ends the handling.
 */
#include "game/MissileCount.h"

#include "game/EventLevelClear.h"
#include "game/EventMissileFired.h"
#include "game/typeNames.h"

MissileCount::MissileCount() {
  setType(HUD_VIEW_TYPE);
}

MissileCount::~MissileCount() = default;

int MissileCount::eventHandler(const qx::Event* p_e) {
  if (ViewObject::eventHandler(p_e) != 0) return 1;
  if (p_e->getType() == MISSILE_FIRED_EVENT) {
    setValue(getValue() - 1);
    return 1;
  }
  if (p_e->getType() == LEVEL_CLEAR_EVENT) {
    if (getValue() <= 0) setValue(1);
    return 1;
  }
  return 0;
}
