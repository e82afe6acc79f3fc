/*
 * Runs the frames of the game world over a scene graph it owns. update() walks a copy of the
 * active list and passes each changed position to moveObject(), which gathers the collisions, may
 * replace the target through slide(), sends the events and then moves the object or refuses.
 * Deletion is deferred: markForDelete() queues objects while handlers run, and update() deletes
 * them after the last move. The boundary is the basis of the grid and limits the view, which
 * trails the followed object.
 */
#include "engine/world/WorldManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/LogManager.h"
#include "engine/events/Event.h"
#include "engine/events/EventCollision.h"
#include "engine/events/EventOut.h"
#include "engine/world/Object.h"
#include "engine/world/geometry.h"
#include "engine/world/prefetch.h"

namespace qx {

WorldManager::WorldManager() : m_p_view_following(nullptr) {
  setType("WorldManager");
}

WorldManager& WorldManager::getInstance() {
  static WorldManager instance;
  return instance;
}

// Refuses step, keyboard and mouse events, and also the two kinds that moveObject() sends straight
// to the objects concerned without registration. Every other name is accepted, so a misspelt event
// type passes too.
bool WorldManager::isValid(std::string event_type) {
  if (event_type == KEYBOARD_EVENT || event_type == MOUSE_EVENT || event_type == STEP_EVENT) {
    logger().writeLog("WorldManager::isValid(): WorldManager does not handle %s",
                      event_type.c_str());
    return false;
  }
  if (event_type == OUT_EVENT || event_type == COLLISION_EVENT) {
    logger().writeLog("WorldManager::isValid(): Event %s handled automatically.",
                      event_type.c_str());
    return false;
  }
  return true;
}

int WorldManager::startUp() {
  if (isStarted()) {
    logger().writeLog("%s::startup(): Warning! %s already started.", getType().c_str(),
                      getType().c_str());
    return -1;
  }
  // The old boundary must be gone before the scene graph starts, because its grid is built from
  // the world's current one. Manager::startUp() comes last, so a failed start leaves the manager
  // not started.
  m_deletions.clear();
  m_boundary = Box();
  m_view = Box();
  m_view_slack = Vector();
  m_p_view_following = nullptr;
  if (m_scene_graph.startUp() == -1) {
    logger().writeLog("WorldManager::startUp(): Error! Unable to startup Scenegraph");
    return -1;
  }
  Manager::startUp();
  logger().writeLog(LOG_DETAIL, "WorldManager::startUp(): successfully started.");
  return 0;
}

void WorldManager::shutDown() {
  Manager::shutDown();
  // The list is a copy, so the removals made by the destructors do not disturb the loop. The
  // deletion marks are then dropped without a delete, as their objects went with the rest.
  ObjectList everything = getAllObjects(true);
  for (ObjectListIterator li(&everything); !li.isDone(); li.next()) delete li.currentObject();
  m_deletions.clear();
  m_scene_graph.shutDown();
  logger().writeLog(LOG_DETAIL, "WorldManager::shutDown(): Successfully stopped.");
}

int WorldManager::insertObject(Object* p_o) {
  if (!isStarted()) {
    logger().writeLog(LOG_MANAGER, "WorldManager::insertObject(): Warning! Not adding Object %d",
                      p_o->getId());
    logger().writeLog(LOG_MANAGER,
                      "                              because WorldManager not started.");
    return -1;
  }
  return m_scene_graph.insertObject(p_o);
}

int WorldManager::removeObject(Object* p_o) {
  // Without this the view would keep a dangling pointer, and a new object at the same address
  // would be followed by mistake.
  if (p_o == m_p_view_following) m_p_view_following = nullptr;
  return m_scene_graph.removeObject(p_o);
}

ObjectList WorldManager::getAllObjects(bool inactive) const {
  if (!inactive) return m_scene_graph.activeObjects();
  return m_scene_graph.activeObjects() + m_scene_graph.inactiveObjects();
}

ObjectList WorldManager::objectsOfType(std::string type) {
  return m_scene_graph.objectsOfType(std::move(type));
}

ObjectList WorldManager::getCollisions(const Object* p_o, Vector where) const {
  return m_scene_graph.getCollisions(p_o, where);
}

Object* WorldManager::firstHardCollision(const Object* p_o, Vector where) const {
  return m_scene_graph.firstHardCollision(p_o, where);
}

// Searches from m_deleted, which is 0 except while update() is deleting. During that pass the
// object being destroyed is still at index m_deleted, so a destructor that marks its own object
// adds no second entry.
bool WorldManager::isMarked(const Object* p_o) const {
  for (int i = m_deleted; i < m_deletions.getCount(); i++) {
    if (m_deletions[i] == p_o) return true;
  }
  return false;
}

int WorldManager::markForDelete(Object* p_o) {
  if (isMarked(p_o)) return 0;
  if (m_deletions.insert(p_o) != 0) {
    logger().writeLog(
        "WorldManager::markForDelete(): Error! unable to add Object %p to deletions list",
        static_cast<void*>(p_o));
    return -1;
  }
  return 0;
}

int WorldManager::markForDelete(const ObjectList& list) {
  int result = 0;
  // A failure does not end the loop: the remaining objects are still marked, and -1 reports that
  // at least one was not.
  for (ObjectListIterator li(&list); !li.isDone(); li.next()) {
    if (markForDelete(li.currentObject()) != 0) result = -1;
  }
  return result;
}

bool WorldManager::slide(Object* p_o, ObjectList& collisions, Vector& where) {
  Object* p_wall = nullptr;
  for (ObjectListIterator li(&collisions); !li.isDone() && !p_wall; li.next()) {
    if (li.currentObject()->getSolidness() == HARD) p_wall = li.currentObject();
  }
  if (!p_wall) return true;  // nothing hard to slide along: the move goes on as it is

  // The normal selects the part of the direction that runs along the wall. With normal (0, -1) and
  // direction (0.6, 0.8), s is (0.6, 0), which becomes (1, 0) and then, at speed 2, (2, 0): the
  // slide keeps the full speed. A head-on hit leaves s zero, so the object tries its present
  // position.
  Vector n = getNormal(p_o, p_wall);
  Vector d = p_o->getDirection();
  Vector s(d.getX() * std::fabs(n.getY()), d.getY() * std::fabs(n.getX()));
  // At a corner both factors are 1 and s would be the unchanged direction, straight into the
  // obstacle, so x is reversed instead.
  if (std::fabs(n.getX()) == 1 && std::fabs(n.getY()) == 1) s = Vector(-d.getX(), d.getY());
  s.normalize();
  s.scale(p_o->getSpeed());
  Vector beside = p_o->getPosition() + s;
  ObjectList there = getCollisions(p_o, beside);
  // Only another HARD object stops the slide. Soft ones stay in the list, so moveObject() still
  // sends their events.
  for (ObjectListIterator li(&there); !li.isDone(); li.next()) {
    if (li.currentObject()->getSolidness() == HARD) {
      logger().writeLog(
          5, "WorldManager::moveObject(): Double collision. Object (avoid obstacles) cannot move.");
      return false;
    }
  }
  // Caller's list and target are replaced together, so events go to what is touched beside the
  // wall; the wall itself gets none unless it is touched there too.
  collisions = there;
  where = beside;
  return true;
}

int WorldManager::moveObject(Object* p_o, Vector where) {
  if (p_o->isSolid()) {
    ObjectList collisions = getCollisions(p_o, where);
    if (!collisions.isEmpty() && p_o->getSolidness() == HARD && p_o->getAvoidCollisions() &&
        !slide(p_o, collisions, where)) {
      return -1;
    }
    // One blocking pair decides the result, but the loop goes on so that every collision is
    // reported. Handlers should mark objects rather than delete them, since p_o and the rest of
    // the list are still used afterwards.
    bool move = true;
    for (ObjectListIterator li(&collisions); !li.isDone(); li.next()) {
      Object* p_other = li.currentObject();
      EventCollision collision(p_o, p_other, where);
      p_o->eventHandler(&collision);
      p_other->eventHandler(&collision);
      // Handlers may have changed either object's solidness.
      if (p_o->getSolidness() == HARD && p_other->getSolidness() == HARD) move = false;
      if (p_o->getNoSoft() && p_other->getSolidness() == SOFT) move = false;
    }
    if (!move) return -1;
  }

  // Taken before the position changes, because the out event marks a crossing: it is sent when the
  // old box met the boundary and the new one does not. An object that is already outside gets no
  // further events as it moves on.
  Box before = getWorldBox(p_o);
  p_o->setPosition(where);
  if (boxIntersectsBox(before, m_boundary) && !boxIntersectsBox(getWorldBox(p_o), m_boundary)) {
    EventOut out;
    p_o->eventHandler(&out);
  }
  // The position is read back instead of using `where`, as the out handler may have moved the
  // object again.
  if (p_o == m_p_view_following) followWithView(p_o->getPosition());
  return 0;
}

void WorldManager::update() {
  m_updates++;
  // Objects created during the moves are not in this copy and first move in the next update.
  // Marked objects still take their turn, as they live until the pass below.
  ObjectList movers = m_scene_graph.activeObjects();
  int index = 0;
  for (ObjectListIterator li(&movers); !li.isDone(); li.next()) {
    prefetchAhead(movers, index++);
    Object* p_o = li.currentObject();
    Vector next = p_o->predictPosition();
    if (next != p_o->getPosition()) moveObject(p_o, next);
    // Path and acceleration are applied after the move, so what they change takes effect from the
    // next update's prediction.
    p_o->followPath();
    p_o->applyAcceleration();
  }
  // A destructor may mark further objects: they join the end of the list and go in this pass.
  // Entries before m_deleted are gone, and their addresses may already hold new objects.
  for (m_deleted = 0; m_deleted < m_deletions.getCount(); m_deleted++)
    delete m_deletions[m_deleted];
  m_deletions.clear();
  // Must return to 0 with the emptied list, or isMarked() would overlook the first marks of the
  // next frame.
  m_deleted = 0;
#ifdef QX_CHECK_INVARIANTS
  // A disagreement between the scene graph and its objects is the engine's own fault: the test
  // build stops at the update that shows it.
  if (const std::string fault = m_scene_graph.checkConsistency(); !fault.empty()) {
    logger().writeLog("WorldManager::update(): the scene graph is inconsistent: %s.",
                      fault.c_str());
    std::fprintf(stderr, "WorldManager::update(): the scene graph is inconsistent: %s.\n",
                 fault.c_str());
    std::abort();
  }
#endif
}

// Movers lie anywhere in memory and move anywhere in the world, so each move would wait first
// for its object and then for the grid cells it moves into. Asking for these some movers
// ahead, each once what it depends on has arrived (the cell's record needs the object's
// position, the cell's entries need the record), lets the waits overlap with the moves in
// between. Hints only: nothing is changed, and the objects ahead are only read.
void WorldManager::prefetchAhead(const ObjectList& movers, int index) const {
  // The mover at index 24 has its own lines requested at index 0, its cell at index 8 and the
  // cell's entries at index 16, then moves at index 24. The order of the three distances must stay
  // descending, since each request reads what the one before it loads.
  const int OBJECT_AHEAD = 24;
  const int CELL_AHEAD = 16;
  const int ENTRIES_AHEAD = 8;
  int count = movers.getCount();
  if (index + OBJECT_AHEAD < count) {
    const char* p_bytes = reinterpret_cast<const char*>(movers[index + OBJECT_AHEAD]);
    prefetchLine(p_bytes);
    prefetchLine(p_bytes + 64);  // what a move reads spans the first two lines
  }
  const Grid& grid = m_scene_graph.getGrid();
  if (index + CELL_AHEAD < count) {
    const Object* p_next = movers[index + CELL_AHEAD];
    if (p_next->isSolid()) grid.prefetchCell(p_next, p_next->predictPosition());
  }
  if (index + ENTRIES_AHEAD < count) {
    const Object* p_next = movers[index + ENTRIES_AHEAD];
    if (p_next->isSolid()) grid.prefetchEntries(p_next, p_next->predictPosition());
  }
}

void WorldManager::draw() {
  for (int altitude = 0; altitude <= MAX_ALTITUDE; altitude++) {
    ObjectList visible = m_scene_graph.visibleObjects(altitude);
    for (ObjectListIterator li(&visible); !li.isDone(); li.next()) {
      Object* p_o = li.currentObject();
      // Heads-up items sit in the view wherever it goes: they are always drawn.
      if (p_o->isAlwaysDrawn() || boxIntersectsBox(getWorldBox(p_o), m_view)) p_o->draw();
    }
  }
}

void WorldManager::setBoundary(Box boundary) {
  if (boundary == m_boundary) return;
  // Stored before the restart, which builds the new grid from it.
  m_boundary = boundary;
  m_scene_graph.shutDown();
  m_scene_graph.startUp();
}

void WorldManager::setViewPosition(Vector where) {
  float h = m_view.getHorizontal();
  float v = m_view.getVertical();
  // Turns the centre into a corner and limits it to the boundary's size. With a view 80 wide in a
  // boundary 200 wide, a centre at 190 gives 150, which is pulled back to 120. The lower limit of
  // 0 is applied last, so a view larger than the boundary rests at 0.
  float x = where.getX() - h * 0.5f;
  if (x + h > m_boundary.getHorizontal()) x = m_boundary.getHorizontal() - h;
  float y = where.getY() - v * 0.5f;
  if (y + v > m_boundary.getVertical()) y = m_boundary.getVertical() - v;
  m_view.setCorner(Vector(std::max(0.0f, x), std::max(0.0f, y)));
}

void WorldManager::setViewSlack(Vector slack) {
  if (slack.getX() < 0 || slack.getX() > 1 || slack.getY() < 0 || slack.getY() > 1) {
    logger().writeLog("WorldManager::setViewSlack(): Warning! view slack units out of range [0-1]");
  }
  m_view_slack = slack;
}

void WorldManager::followWithView(Vector p) {
  float w = m_view.getHorizontal();
  float h = m_view.getVertical();
  float cx = m_view.getCorner().getX() + w * 0.5f;
  float cy = m_view.getCorner().getY() + h * 0.5f;
  // The slack region is centred in the view, and the centre shifts only by as much as the object
  // left it. With width 80, slack 0.5 and centre 100 the region is 80 to 120; an object at 130
  // moves the centre to 110, which puts it on the region's edge. Slack 0 keeps the object centred.
  float left = cx - m_view_slack.getX() * w * 0.5f;
  float right = cx + m_view_slack.getX() * w * 0.5f;
  float top = cy - m_view_slack.getY() * h * 0.5f;
  float bottom = cy + m_view_slack.getY() * h * 0.5f;
  if (left > p.getX()) {
    cx -= left - p.getX();
  } else if (p.getX() > right) {
    cx += p.getX() - right;
  }
  if (top > p.getY()) {
    cy -= top - p.getY();
  } else if (p.getY() > bottom) {
    cy += p.getY() - bottom;
  }
  setViewPosition(Vector(cx, cy));
}

Vector getNormal(const Object* p_o, const Object* p_other) {
  Vector v = p_o->getVelocity();
  Vector free_position = p_o->getPosition();
  Box b = getWorldBox(p_other);
  float t = 0.5f;
  // Searches by halving steps for the fraction of the velocity at which the boxes first meet,
  // backing off after a hit and advancing after a miss. If contact begins at 0.3, t runs 0.5, 0,
  // 0.25, 0.375, 0.3125, 0.28125, 0.296875, and the last of these is kept as free. If every trial
  // hits, the current position stands.
  for (int i = 1; i <= 7; i++) {
    Vector step_v = v;
    step_v.scale(t);
    Vector candidate = p_o->getPosition() + step_v;
    float step = static_cast<float>(std::pow(0.5, i));
    if (boxIntersectsBox(getWorldBox(p_o, candidate), b)) {
      t -= step;
    } else {
      free_position = candidate;
      t += step;
    }
  }
  Box a = getWorldBox(p_o, free_position);
  float x = b.getCorner().getX();
  float y = b.getCorner().getY();
  float h = b.getHorizontal();
  float vv = b.getVertical();
  struct Neighbour {
    float x, y;
    Vector normal;
  };
  // Eight boxes of the obstacle's size surround it, and the one that the free box touches names
  // the side. Faces come before corners, so a box touching both a face and a corner neighbour gets
  // the face normal.
  const Neighbour neighbours[] = {
      {x, y - vv, Vector(0, -1)},      {x, y + vv, Vector(0, 1)},
      {x - h, y, Vector(-1, 0)},       {x + h, y, Vector(1, 0)},
      {x - h, y - vv, Vector(-1, -1)}, {x + h, y - vv, Vector(1, -1)},
      {x - h, y + vv, Vector(-1, 1)},  {x + h, y + vv, Vector(1, 1)},
  };
  for (const Neighbour& n : neighbours) {
    if (boxIntersectsBox(a, Box(Vector(n.x, n.y), h, vv))) return n.normal;
  }
  logger().writeLog(LOG_PROGRESS, "getNormal(): No collision detected. Returning (0,0).");
  // Reached when the free box lies beyond all the neighbours. slide() then computes a zero step
  // and tries the object's present position.
  return Vector();
}

// With the view's corner at (20, 10), world (25, 12) becomes (5, 2). Positions left of or above
// the view come out negative.
Vector worldToView(Vector world_pos) {
  return world_pos - WorldManager::getInstance().getView().getCorner();
}

Vector viewToWorld(Vector view_pos) {
  return view_pos + WorldManager::getInstance().getView().getCorner();
}

}  // namespace qx
