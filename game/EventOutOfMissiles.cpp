/*
 * Sets the type string that handlers compare to notice empty stock.
 */
#include "game/EventOutOfMissiles.h"

EventOutOfMissiles::EventOutOfMissiles() {
  setType(OUT_OF_MISSILES_EVENT);
}
