/*
 * Sets the type string under which the missile count registers.
 */
#include "game/EventMissileFired.h"

EventMissileFired::EventMissileFired() {
  setType(MISSILE_FIRED_EVENT);
}
