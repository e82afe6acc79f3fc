// The base of everything that lives in the game world. Objects are created with new and from
// then on belong to the world; derived classes override eventHandler() to react to events.
#pragma once

#include <string>

#include "engine/world/Box.h"
#include "engine/world/Solidness.h"
#include "engine/world/Vector.h"

namespace qx {

class Event;

class Object {
 public:
  Object();
  virtual ~Object();

  // Returns 1 when the event was handled, 0 when it was ignored.
  virtual int eventHandler(const Event* p_e);

  int getId() const { return m_id; }
  std::string getType() const { return m_type; }
  virtual void setType(std::string type);

  bool isActive() const { return m_is_active; }
  virtual int setActive(bool active = true);

  Vector getPosition() const { return m_position; }
  virtual int setPosition(Vector position);

  Box getBox() const { return m_box; }
  virtual void setBox(Box box);

  Solidness getSolidness() const { return m_solidness; }

 private:
  static int s_next_id;

  int m_id;
  std::string m_type;
  bool m_is_active;
  Box m_box;
  Vector m_position;
  Solidness m_solidness;
};

}  // namespace qx
