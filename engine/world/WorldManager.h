// The game world: every object (through the scene graph), the world boundary, the view that
// the screen shows and how it follows an object. Each frame it moves the active objects with
// collision handling, deletes those marked for deletion, and draws the visible ones by altitude.
// Objects may register here for every event type no other manager keeps, such as a game's own.
#pragma once

#include "engine/core/Manager.h"
#include "engine/world/Box.h"
#include "engine/world/ObjectList.h"
#include "engine/world/SceneGraph.h"
#include "engine/world/Vector.h"

namespace qx {

class Object;

class WorldManager : public Manager {
 public:
  static WorldManager& getInstance();
  WorldManager(const WorldManager&) = delete;
  WorldManager& operator=(const WorldManager&) = delete;

  [[nodiscard]] int startUp() override;
  // Deletes every remaining object.
  void shutDown() override;
  bool isValid(std::string event_type) override;

  // Objects call these from their constructor and destructor.
  int insertObject(Object* p_o);
  int removeObject(Object* p_o);

  // Active objects, followed by the inactive ones when asked.
  ObjectList getAllObjects(bool inactive = false) const;
  // Active objects of exactly this type.
  ObjectList objectsOfType(std::string type);
  // Active solid objects that p_o would touch at `where`.
  ObjectList getCollisions(const Object* p_o, Vector where) const;
  // The first HARD object among those collisions, or null.
  Object* firstHardCollision(const Object* p_o, Vector where) const;

  // Deletes the object at the end of this frame's update(); marking twice deletes once.
  int markForDelete(Object* p_o);
  int markForDelete(const ObjectList& list);

  // Moves p_o to `where`, sending collision events and blocking by solidness. 0 when it moved
  // (to `where`, or sliding beside it), -1 when it stayed.
  int moveObject(Object* p_o, Vector where);

  // Moves every active object, then deletes what was marked.
  void update();
  // How many updates have begun since start-up: what happens in a frame before its update
  // sees one fewer than what happens during or after it.
  long long getUpdateCount() const { return m_updates; }
  // Draws the visible objects inside the view, altitude 0 first.
  void draw();

  Box getBoundary() const { return m_boundary; }
  // A new boundary rebuilds the grid; objects are best created after it is set.
  void setBoundary(Box boundary);
  Box getView() const { return m_view; }
  void setView(Box view) { m_view = view; }
  // Centres the view on `where`, kept inside the boundary.
  void setViewPosition(Vector where);
  Vector getViewSlack() const { return m_view_slack; }
  // Fractions (0 to 1) of the view within which the followed object moves before it scrolls.
  void setViewSlack(Vector slack);
  // The object the view follows, or null for none; forgotten when that object is deleted.
  void setViewFollowing(Object* p_o) { m_p_view_following = p_o; }
  Object* getViewFollowing() const { return m_p_view_following; }

  SceneGraph& getSceneGraph() { return m_scene_graph; }

 private:
  WorldManager();
  // Keeps the view's centre region around the followed object after it moved.
  void followWithView(Vector position);
  // Starts loading what the moves a few places after `index` will read (update()).
  void prefetchAhead(const ObjectList& movers, int index) const;
  // For a HARD object avoiding collisions: the position beside the first HARD obstacle, and
  // what it would touch there. False when it cannot slide.
  bool slide(Object* p_o, ObjectList& collisions, Vector& where);

  // Whether p_o waits in m_deletions (an entry already deleted in this update() is no object).
  bool isMarked(const Object* p_o) const;

  SceneGraph m_scene_graph;
  ObjectList m_deletions;
  int m_deleted = 0;  // how many of m_deletions update() has deleted so far
  Object* m_p_view_following;
  Box m_boundary;
  Box m_view;
  Vector m_view_slack;
  long long m_updates = 0;
};

// The side or corner of `other`'s box that p_o, moving along its velocity, runs into: (0, -1)
// top, (0, 1) bottom, (-1, 0) left, (1, 0) right, (+-1, +-1) a corner, (0, 0) none.
Vector getNormal(const Object* p_o, const Object* p_other);

// Where a world position lies relative to the view's corner, and back.
Vector worldToView(Vector world_pos);
Vector viewToWorld(Vector view_pos);

}  // namespace qx
