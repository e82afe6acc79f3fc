/*
 * Builds a collision event, tagged COLLISION_EVENT, from two objects and a position.
 */
#include "engine/events/EventCollision.h"

namespace qx {

EventCollision::EventCollision(Object* p_o1, Object* p_o2, Vector position)
    : m_pos(position), m_p_obj1(p_o1), m_p_obj2(p_o2) {
  setType(COLLISION_EVENT);
}

}  // namespace qx
