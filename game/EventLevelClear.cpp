/*
 * Sets the type string that both heads-up views register for.
 */
#include "game/EventLevelClear.h"

EventLevelClear::EventLevelClear() {
  setType(LEVEL_CLEAR_EVENT);
}
