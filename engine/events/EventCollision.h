// Handed by the world to both objects of a contact: object 1 moved into object 2.
#pragma once

#include "engine/events/Event.h"
#include "engine/world/Vector.h"

namespace qx {

class Object;

class EventCollision : public Event {
 public:
  EventCollision(Object* p_o1 = nullptr, Object* p_o2 = nullptr, Vector position = Vector());

  Object* getObject1() const { return m_p_obj1; }
  void setObject1(Object* p_o) { m_p_obj1 = p_o; }
  Object* getObject2() const { return m_p_obj2; }
  void setObject2(Object* p_o) { m_p_obj2 = p_o; }
  Vector getPosition() const { return m_pos; }
  void setPosition(Vector position) { m_pos = position; }

 private:
  Vector m_pos;
  Object* m_p_obj1;
  Object* m_p_obj2;
};

}  // namespace qx
