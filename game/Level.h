// One level: a name, its walls (owned by the world; the list only points to them) and where its
// target goes. Playing a level makes its walls active and creates its target.
#pragma once

#include <string>

#include "engine/world/ObjectList.h"
#include "engine/world/Vector.h"

namespace qx {
class Object;
}

class Level {
 public:
  explicit Level(std::string name);

  std::string getName() const { return m_name; }
  void addObject(qx::Object* p_o) { m_objects.insert(p_o); }
  qx::ObjectList getObjects() const { return m_objects; }
  void clearObjects() { m_objects.clear(); }
  void setTargetPosition(qx::Vector position) { m_target_position = position; }
  qx::Vector getTargetPosition() const { return m_target_position; }

  // Makes every wall active and creates the target, which starts the hum and the countdown.
  void start();
  // Makes every wall inactive: neither drawn nor stepped, kept for the next play.
  void stop();

 private:
  std::string m_name;
  qx::ObjectList m_objects;
  qx::Vector m_target_position;
};
