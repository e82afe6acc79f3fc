/*
 * Starting and stopping a level flips its walls between active and inactive, and each start also
 * creates a new target, which the level keeps no pointer to.
 */
#include "game/Level.h"

#include "engine/world/Object.h"
#include "game/Target.h"

namespace {
void setAllActive(const qx::ObjectList& objects, bool active) {
  for (qx::ObjectListIterator li(&objects); !li.isDone(); li.next())
    li.currentObject()->setActive(active);
}
}  // namespace

Level::Level(std::string name) : m_name(std::move(name)) {}

void Level::start() {
  setAllActive(m_objects, true);
  new Target(m_target_position);
}

void Level::stop() {
  setAllActive(m_objects, false);
}
