/*
 * Sets the type string by which handlers recognise a destroyed missile.
 */
#include "game/EventMissileDestroyed.h"

EventMissileDestroyed::EventMissileDestroyed() {
  setType(MISSILE_DESTROYED_EVENT);
}
