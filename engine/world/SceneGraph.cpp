/*
 * Files each object in the sets that match its state: an inactive one only in the inactive set, an
 * active one in the active set and its type's set, plus the solid set and the grid if solid and
 * one altitude's set if visible. The update methods for activity, visibility, altitude, solidness
 * and type read the old value from the object and take the new one as an argument, so they must
 * run before the object stores the new value. Collision queries go straight to the grid.
 * checkConsistency() compares the sets with the objects' own state.
 */
#include "engine/world/SceneGraph.h"

#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/core/utility.h"
#include "engine/world/Object.h"

namespace qx {

namespace {

// Tested before an altitude taken from a caller or an object is used as an index into
// m_visible_objects.
bool altitudeInRange(int altitude) {
  return valueInRange(static_cast<float>(altitude), 0, MAX_ALTITUDE);
}

// At game over objects are deleted in bulk and some failures are expected: they are neither
// reported nor treated as failures then.
bool gameOver() {
  return GameManager::getInstance().getGameOver();
}

// The steps of activating and deactivating: a failed one is reported (unless quiet) and makes
// the result -1, and the steps after it still run.
struct Steps {
  // Borrowed from the caller's string, which must outlive this struct; it fills the %s in each
  // message.
  const char* type;
  bool quiet;
  int result = 0;
  void operator()(bool ok, const char* message) {
    // A quiet failure leaves the result untouched, so the caller still gets 0 from that step.
    if (ok || quiet) return;
    logger().writeLog(message, type);
    result = -1;
  }
};

}  // namespace

SceneGraph::SceneGraph() = default;

int SceneGraph::startUp() {
  m_type_map.clear();
  logger().writeLog(LOG_PROGRESS, "Scenegraph configuration: GRID");
  return m_grid.startUp();
}

void SceneGraph::shutDown() {
  m_type_map.clear();
  m_grid.shutDown();
}

// The first failure ends the call, and sets filled before it keep the object. ObjectSet::insert()
// returns 0 for an object already present, so a repeated insertion is no failure for those sets.
int SceneGraph::insertObject(Object* p_o) {
  // Type, solidness and visibility are not filed for an inactive object; activate() reads them
  // from the object later.
  if (!p_o->isActive()) return m_inactive_objects.insert(p_o);
  int id = p_o->getId();
  if (m_objects.insert(p_o) != 0) {
    logger().writeLog("SceneGraph::insertObject(): Error! unable to insert active Object (id %d)",
                      id);
    return -1;
  }
  // The subscript creates the type's set the first time the type is seen.
  if (m_type_map[p_o->getType()].insert(p_o) != 0) {
    logger().writeLog(
        "SceneGraph::insertObject(): Error! unable to insert Object (id %d) into type map", id);
    return -1;
  }
  if (p_o->isSolid()) {
    if (m_solid_objects.insert(p_o) != 0) {
      logger().writeLog("SceneGraph::insertObject(): Error! unable to insert solid Object (id %d)",
                        id);
      return -1;
    }
    if (m_grid.insertObject(p_o) != 0) {
      logger().writeLog("SceneGraph::insertObject(): Error! unable to add to Grid (id %d)", id);
      return -1;
    }
  }
  // An invisible object is in no altitude set, so its altitude is not checked here.
  if (!p_o->isVisible()) return 0;
  int altitude = p_o->getAltitude();
  if (!altitudeInRange(altitude)) {
    logger().writeLog("SceneGraph::insertObject(): Warning! Altitude %d not in range [%d,%d]",
                      altitude, 0, MAX_ALTITUDE);
    return -1;
  }
  if (m_visible_objects[altitude].insert(p_o) != 0) {
    logger().writeLog("SceneGraph::insertObject(): Error! unable to insert visible object (id %d)",
                      id);
    return -1;
  }
  return 0;
}

int SceneGraph::removeObject(Object* p_o) {
  if (!p_o->isActive()) return m_inactive_objects.remove(p_o);
  // Failures are counted instead of returned at once, so one missing entry does not keep the
  // pointer in the remaining sets. An object absent from both its type's set and the grid gives 2,
  // one log line and -1.
  int failures = 0;
  failures += m_objects.remove(p_o) != 0;
  failures += m_type_map[p_o->getType()].remove(p_o) != 0;
  if (p_o->isVisible()) {
    int altitude = p_o->getAltitude();
    // The range test comes first and short-circuits: a bad altitude counts as one failure and is
    // never used as an index.
    failures += !altitudeInRange(altitude) || m_visible_objects[altitude].remove(p_o) != 0;
  }
  if (p_o->isSolid()) {
    failures += m_solid_objects.remove(p_o) != 0;
    failures += m_grid.removeObject(p_o) != 0;
  }
  if (failures == 0) return 0;
  logger().writeLog("SceneGraph::removeObject(): Error removing Object (id %d)! Pointer is %p.",
                    p_o->getId(), static_cast<void*>(p_o));
  return -1;
}

ObjectList SceneGraph::visibleObjects(int altitude) const {
  if (!altitudeInRange(altitude)) {
    logger().writeLog("SceneGraph::visibleObjects(): Warning! altitude %d not in [%d,%d].",
                      altitude, 0, MAX_ALTITUDE);
    return ObjectList();
  }
  return m_visible_objects[altitude].toList();
}

// Asking for an unknown type adds an empty set to the map and returns an empty list, which is why
// this method is not const.
ObjectList SceneGraph::objectsOfType(std::string type) {
  return m_type_map[type].toList();
}

ObjectList SceneGraph::getCollisions(const Object* p_o, Vector where) const {
  return m_grid.getCollisions(p_o, where);
}

Object* SceneGraph::firstHardCollision(const Object* p_o, Vector where) const {
  return m_grid.firstHardCollision(p_o, where);
}

int SceneGraph::updateActive(Object* p_o, bool active) {
  // Nothing moves when the state stays the same, so the two helpers can rely on the object still
  // having the opposite state.
  if (active == p_o->isActive()) return 0;
  return active ? activate(p_o, gameOver()) : deactivate(p_o, gameOver());
}

int SceneGraph::deactivate(Object* p_o, bool quiet) {
  // A local copy keeps the characters alive for as long as the steps hold a pointer to them.
  std::string type_name = p_o->getType();
  Steps step{type_name.c_str(), quiet};
  step(m_objects.remove(p_o) == 0,
       "SceneGraph::updateActive(): remove object (%s) failed for objects!");
  // This failure has no message of its own and makes the result -1 even when quiet.
  if (m_type_map[type_name].remove(p_o) != 0) step.result = -1;
  if (p_o->isVisible()) {
    int altitude = p_o->getAltitude();
    step(altitudeInRange(altitude) && m_visible_objects[altitude].remove(p_o) == 0,
         "SceneGraph::updateActive(): remove visible object (%s) failed for visible_objects!");
  }
  if (p_o->isSolid()) {
    step(m_solid_objects.remove(p_o) == 0,
         "SceneGraph::updateActive(): remove object (%s) failed for solid_objects!");
    // A grid failure ends the call at once, quiet or not, before the object reaches the inactive
    // set.
    if (m_grid.removeObject(p_o) != 0) return -1;
  }
  step(m_inactive_objects.insert(p_o) == 0,
       "SceneGraph::updateActive(): insert object (%s) failed for inactive_objects!");
  return step.result;
}

// Mirrors deactivate(): the active sets are filled first and the inactive set is left last. The
// early returns for the type map and the grid therefore leave the object filed as inactive, and
// they apply at game over too.
int SceneGraph::activate(Object* p_o, bool quiet) {
  std::string type_name = p_o->getType();
  Steps step{type_name.c_str(), quiet};
  step(m_objects.insert(p_o) == 0,
       "SceneGraph::updateActive(): insert Object (%s) failed for objects!");
  if (m_type_map[type_name].insert(p_o) != 0) {
    logger().writeLog("SceneGraph::updateActive(): Error! insert Object (%s) failed for type map!",
                      type_name.c_str());
    return -1;
  }
  if (p_o->isVisible()) {
    int altitude = p_o->getAltitude();
    step(altitudeInRange(altitude) && m_visible_objects[altitude].insert(p_o) == 0,
         "SceneGraph::updateActive(): insert Object (%s) failed for visible_objects!");
  }
  if (p_o->isSolid()) {
    step(m_solid_objects.insert(p_o) == 0,
         "SceneGraph::updateActive(): insert object (%s) failed for solid_objects!");
    // The object is not active yet, but the grid files it by box and position alone.
    if (m_grid.insertObject(p_o) != 0) return -1;
  }
  step(m_inactive_objects.remove(p_o) == 0,
       "SceneGraph::updateActive(): remove object (%s) failed for inactive_objects!");
  return step.result;
}

int SceneGraph::updateVisible(Object* p_o, bool visible) {
  // An inactive object is in no altitude set, so there is nothing to move; activate() goes by its
  // visibility when it is filed again.
  if (!p_o->isActive() || visible == p_o->isVisible()) return 0;
  int altitude = p_o->getAltitude();
  bool in_range = altitudeInRange(altitude);
  std::string type = p_o->getType();
  // The object still has its old visibility, which differs from the requested one: visible now
  // means it has to leave its altitude's set.
  if (p_o->isVisible()) {
    if (in_range && m_visible_objects[altitude].remove(p_o) == 0) return 0;
    if (gameOver()) return 0;
    logger().writeLog("SceneGraph::updateVisible(): unable to remove visible object (%s)",
                      type.c_str());
    return -1;
  }
  if (in_range && m_visible_objects[altitude].insert(p_o) == 0) return 0;
  if (gameOver()) return 0;
  logger().writeLog("SceneGraph::updateVisible(): unable to add visible object (%s)", type.c_str());
  return -1;
}

// Both altitudes are checked before any set changes, so a refused altitude leaves the object where
// it was. The new one is checked even for an invisible object, although that has no set to move
// between.
int SceneGraph::updateAltitude(Object* p_o, int altitude) {
  if (!p_o->isActive()) return 0;
  if (!altitudeInRange(altitude)) {
    logger().writeLog("SceneGraph::updateAltitude(): New altitude %d not in [%d,%d]!  No update.",
                      altitude, 0, MAX_ALTITUDE);
    return -1;
  }
  int old_altitude = p_o->getAltitude();
  if (!altitudeInRange(old_altitude)) {
    logger().writeLog(
        "SceneGraph::updateAltitude(): Old altitude %d not in [%d,%d]! This is unxepected. No "
        "update.",
        old_altitude, 0, MAX_ALTITUDE);
    return -1;
  }
  if (!p_o->isVisible()) return 0;
  // At game over a failed removal is passed over and the insertion is still tried.
  if (m_visible_objects[old_altitude].remove(p_o) != 0 && !gameOver()) {
    logger().writeLog("SceneGraph::updateAltitude(): remove from old altitude (%d) failed!",
                      old_altitude);
    logger().writeLog("\tObject: type %s, id %d, p %p", p_o->getType().c_str(), p_o->getId(),
                      static_cast<void*>(p_o));
    return -1;
  }
  // Insertion appends, so the object comes last in its new altitude's order. This holds even if
  // the altitude is unchanged, since it was just taken out.
  if (m_visible_objects[altitude].insert(p_o) != 0) {
    logger().writeLog("SceneGraph::updateAltitude()): insert visible object at altitude %d failed!",
                      altitude);
    return -1;
  }
  return 0;
}

int SceneGraph::updateSolidness(Object* p_o, Solidness solidness) {
  if (!p_o->isActive()) return 0;
  // Noted before the cases below, so a change from one solid kind to another is reported to the
  // grid although no set changes.
  m_grid.noteSolidnessChange();
  // The old solidness and the new one choose the case: solid to SPECTRAL leaves the solid set and
  // the grid, not solid to anything but SPECTRAL enters both, and the other combinations move
  // nothing.
  bool solid = p_o->isSolid();
  if (solid && solidness == SPECTRAL) {
    // A failed removal is only logged; the grid removal still runs and decides the result.
    if (m_solid_objects.remove(p_o) != 0 && !gameOver()) {
      logger().writeLog("SceneGraph::updateSolidness(): unable to remove solid object (%s)",
                        p_o->getType().c_str());
    }
    if (m_grid.removeObject(p_o) != 0) return -1;
  }
  // `solid` was read before the removal above, so a completed removal returns here as well.
  if (solid || solidness == SPECTRAL) return 0;
  if (m_solid_objects.insert(p_o) != 0 && !gameOver()) {
    logger().writeLog("SceneGraph::updateSolidness(): Error! unable to insert solid object");
    return -1;
  }
  logger().writeLog(LOG_TRACE_FINE, "SceneGraph::updateSolidness(): Adding to grid.");
  if (m_grid.insertObject(p_o) != 0) {
    logger().writeLog(
        "SceneGraph::updateSolidness(): Error! unable to insert solid object (%d) into grid",
        p_o->getId());
    return -1;
  }
  return 0;
}

int SceneGraph::updatePosition(Object* p_o, Vector position) {
  // Only active solid objects are in the grid, and no other set depends on position.
  if (!p_o->isSolid() || !p_o->isActive()) return 0;
  if (m_grid.updatePosition(p_o, position) == -1) {
    logger().writeLog(
        "SceneGraph::updatePosition(): Error! Calling grid updatePosition (Object %d).",
        p_o->getId());
    return -1;
  }
  return 0;
}

int SceneGraph::updateType(Object* p_o, const std::string& type) {
  std::string old_type = p_o->getType();
  // The old type's set stays in the map when its last object leaves; it then lists nothing and
  // adds 0 to the counts in checkConsistency().
  if (m_type_map[old_type].remove(p_o) != 0 && !gameOver()) {
    logger().writeLog("SceneGraph::updateType(): Error! Unable to remove Object (%d) type %s",
                      p_o->getId(), old_type.c_str());
    return -1;
  }
  if (m_type_map[type].insert(p_o) != 0 && !gameOver()) {
    logger().writeLog("SceneGraph::updateType(): Error! Unable to insert Object (%d) type %s",
                      p_o->getId(), old_type.c_str());
    return -1;
  }
  return 0;
}

// Returns a description of the first mismatch, or an empty string when there is none. The two
// loops go from the filed objects to the sets; the totals at the end go the other way and catch
// entries no active object accounts for. The grid's contents are not examined.
std::string SceneGraph::checkConsistency() const {
  const auto name = [](const Object* p_o) {
    return "object " + std::to_string(p_o->getId()) + " ('" + p_o->getType() + "')";
  };
  const ObjectList active = m_objects.toList();
  const ObjectList inactive = m_inactive_objects.toList();
  int solid = 0;
  int visible = 0;
  for (int i = 0; i < inactive.getCount(); i++) {
    const Object* p_o = inactive[i];
    if (p_o->isActive()) return name(p_o) + " is active but filed as inactive";
    if (m_objects.contains(p_o)) return name(p_o) + " is filed as active and inactive";
  }
  for (int i = 0; i < active.getCount(); i++) {
    const Object* p_o = active[i];
    if (!p_o->isActive()) return name(p_o) + " is inactive but filed as active";
    auto type = m_type_map.find(p_o->getType());
    // Uses find() because a subscript would add the missing type, which a const method cannot do.
    if (type == m_type_map.end() || !type->second.contains(p_o))
      return name(p_o) + " is missing from its type's set";
    if (p_o->isSolid() != m_solid_objects.contains(p_o))
      return name(p_o) + (p_o->isSolid() ? " is solid but not in the solid set"
                                         : " is in the solid set but not solid");
    solid += p_o->isSolid();
    // Every altitude is tried, not just the object's own, so a leftover entry in a second set is
    // found too. An invisible object must be in none of them.
    for (int altitude = 0; altitude <= MAX_ALTITUDE; altitude++) {
      const bool filed = m_visible_objects[altitude].contains(p_o);
      if (filed != (p_o->isVisible() && p_o->getAltitude() == altitude))
        return name(p_o) + " is filed at the wrong altitude or visibility";
      visible += filed;
    }
  }
  int typed = 0;
  for (const auto& [type, objects] : m_type_map) typed += objects.getCount();
  int shown = 0;
  for (const ObjectSet& objects : m_visible_objects) shown += objects.getCount();
  // Each active object was found in its own type's set, so equal totals leave no room for extra
  // entries. With 3 active objects, a total of 4 means one entry too many. The solid and visible
  // totals work the same way.
  if (typed != active.getCount()) return "the type sets hold objects that are not active";
  if (solid != m_solid_objects.getCount()) return "the solid set holds objects that are not active";
  if (visible != shown) return "the visible sets hold objects that are not active";
  return "";
}

}  // namespace qx
