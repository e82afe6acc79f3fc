/*
 * Sets the type string by which handlers recognise a destroyed target.
 */
#include "game/EventTargetDestroyed.h"

EventTargetDestroyed::EventTargetDestroyed() {
  setType(TARGET_DESTROYED_EVENT);
}
