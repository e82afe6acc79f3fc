// The world manager's store of every object, filed in the sets the world walks: active and
// inactive objects, solid objects, visible objects per altitude, objects by type, and solid
// objects by grid cell. Object setters call the update operations here before they change
// their own attribute, so each operation reads the old value from the object.
#pragma once

#include <map>
#include <string>

#include "engine/world/Grid.h"
#include "engine/world/ObjectList.h"
#include "engine/world/ObjectSet.h"
#include "engine/world/Solidness.h"
#include "engine/world/Vector.h"

namespace qx {

class Object;

class SceneGraph {
 public:
  SceneGraph();

  // Clears the type map and builds the grid for the world's current boundary.
  int startUp();
  // Clears the type map and releases the grid; the other sets stay as they are.
  void shutDown();

  int insertObject(Object* p_o);
  int removeObject(Object* p_o);

  ObjectList activeObjects() const { return m_objects.toList(); }
  ObjectList inactiveObjects() const { return m_inactive_objects.toList(); }
  ObjectList solidObjects() const { return m_solid_objects.toList(); }
  // Visible active objects of one altitude, in the order they became visible there.
  ObjectList visibleObjects(int altitude) const;
  // Active objects of exactly this type.
  ObjectList objectsOfType(std::string type);
  // Active solid objects other than p_o whose boxes would overlap p_o's box at `where`.
  ObjectList getCollisions(const Object* p_o, Vector where) const;
  // The first HARD object among those collisions, or null.
  Object* firstHardCollision(const Object* p_o, Vector where) const;
  // Changes whenever what blocks a cell may have changed (Grid::getHardRevision).
  std::uint64_t getHardRevision() const { return m_grid.getHardRevision(); }

  int updateActive(Object* p_o, bool active);
  int updateVisible(Object* p_o, bool visible);
  int updateAltitude(Object* p_o, int altitude);
  int updateSolidness(Object* p_o, Solidness solidness);
  int updatePosition(Object* p_o, Vector position);
  int updateType(Object* p_o, const std::string& type);

  const Grid& getGrid() const { return m_grid; }

  // What is wrong with the sets, or "" when they agree with the objects in them: every object is
  // either active or inactive and filed as it is, each active object under its own type, in the
  // solid set when it is solid and in its altitude's visible set when it is visible, and in no
  // other. A disagreement is a fault of the engine (a setter that skipped its update here), so
  // the sanitized test build checks this after every world update and stops at the first.
  std::string checkConsistency() const;

 private:
  // Deactivating and activating, the two halves of updateActive().
  int deactivate(Object* p_o, bool quiet);
  int activate(Object* p_o, bool quiet);

  // Ordered sets: insertion order as in a list, but removal without a search.
  ObjectSet m_objects;
  ObjectSet m_solid_objects;
  ObjectSet m_visible_objects[5];
  ObjectSet m_inactive_objects;
  std::map<std::string, ObjectSet> m_type_map;
  Grid m_grid;
};

}  // namespace qx
