#include "engine/world/PathFind.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/LogManager.h"
#include "engine/events/EventPath.h"
#include "engine/world/Object.h"
#include "engine/world/ObjectList.h"
#include "engine/world/WorldManager.h"
#include "engine/world/geometry.h"

namespace qx {

namespace {

// Heap order: the entry that must come out first is the largest. That is the smallest f and,
// among equal f, the node discovered last.
struct ExpandFirst {
  template <typename Entry>
  bool operator()(const Entry& a, const Entry& b) const {
    if (a.f != b.f) return a.f > b.f;
    return a.discovered < b.discovered;
  }
};

double distanceBetween(int x0, int y0, int x1, int y1) {
  double dx = x1 - x0;
  double dy = y1 - y0;
  return std::sqrt(dx * dx + dy * dy);
}

Vector cell(int x, int y) {
  return Vector(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace

PathFind::PathFind(Object* p_object, Vector goal, Object* p_target)
    : m_p_object(p_object),
      m_p_target(p_target),
      m_start_x(static_cast<int>(p_object->getPosition().getX())),
      m_start_y(static_cast<int>(p_object->getPosition().getY())),
      m_goal_x(static_cast<int>(goal.getX())),
      m_goal_y(static_cast<int>(goal.getY())),
      m_width(0),
      m_height(0),
      m_open_count(0),
      m_discovered(0),
      m_expanded(0),
      m_found(false),
      m_stamp(1),
      m_hard_revision(WorldManager::getInstance().getSceneGraph().getHardRevision()),
      m_object_box(p_object->getBox()) {
  Box boundary = WorldManager::getInstance().getBoundary();
  int width = static_cast<int>(boundary.getHorizontal());
  int height = static_cast<int>(boundary.getVertical());
  if (width <= 0 || height <= 0) return;
  try {
    m_nodes.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return;  // no node graph: the search reports no path
  } catch (const std::length_error&) {
    return;
  }
  m_width = width;
  m_height = height;
  // A start outside the world has no node: nothing can be searched from there.
  if (!inGraph(m_start_x, m_start_y)) {
    m_nodes.clear();
    m_width = m_height = 0;
    return;
  }
  node(m_start_x, m_start_y).g = 0;
}

int PathFind::cycleOnce() {
  if (m_nodes.empty()) {
    LogManager::getInstance().writeLog(
        "PathFind::cycleOnce(): node graph not allocated.  Cannot find path.");
    return PATH_NOT_FOUND;
  }
  checkWorldUnchanged();
  int x = m_start_x;
  int y = m_start_y;
  if (m_open_count > 0) popOpen(x, y);
  node(x, y).state = CLOSED;
  m_expanded++;

  if (x == m_goal_x && y == m_goal_y) m_found = true;
  if (m_p_target) {
    Box here = getWorldBox(m_p_object, cell(x, y));
    Box there = getWorldBox(m_p_target, cell(m_goal_x, m_goal_y));
    if (boxIntersectsBox(here, there)) {
      m_found = true;
      m_goal_x = x;
      m_goal_y = y;
    }
  }
  if (m_found) return PATH_FOUND;

  expand(x, y);
  return m_open_count > 0 ? PATH_SEARCHING : PATH_NOT_FOUND;
}

void PathFind::expand(int x, int y) {
  const Node& current = node(x, y);
  for (int dy = -1; dy <= 1; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      if (dx == 0 && dy == 0) continue;
      int nx = x + dx;
      int ny = y + dy;
      if (!inGraph(nx, ny)) continue;
      Node& next = node(nx, ny);
      if (next.state == CLOSED) continue;
      bool diagonal = dx != 0 && dy != 0;
      float g = static_cast<float>(current.g + (diagonal ? std::sqrt(2.0) : 1.0));
      // An open node already reached more cheaply is left as it is, blocked or not.
      if (next.state == OPEN && g > next.g) continue;
      if (isBlocked(nx, ny)) continue;
      // Never squeeze diagonally between two blocked cells; one blocked corner is passable.
      if (diagonal && isBlocked(nx, y) && isBlocked(x, ny)) continue;

      float f = static_cast<float>(g + distanceBetween(nx, ny, m_goal_x, m_goal_y));
      // An open node keeps its place in the order of discovery; a heap entry with its old f
      // goes stale and a new one stands for it.
      bool stale = next.state != OPEN || f != next.f;
      next.parent_x = x;
      next.parent_y = y;
      next.g = g;
      next.f = f;
      if (next.state != OPEN) {
        next.state = OPEN;
        next.discovered = m_discovered++;
        m_open_count++;
      }
      if (stale) pushOpen(nx, ny);
    }
  }
}

void PathFind::checkWorldUnchanged() {
  std::uint64_t revision = WorldManager::getInstance().getSceneGraph().getHardRevision();
  Box box = m_p_object->getBox();
  if (revision == m_hard_revision && box == m_object_box) return;
  m_hard_revision = revision;
  m_object_box = box;
  m_stamp++;
}

bool PathFind::isBlocked(int x, int y) {
  Node& n = node(x, y);
  if (n.blocked_stamp == m_stamp) return n.blocked;
  Object* p_hard = WorldManager::getInstance().firstHardCollision(m_p_object, cell(x, y));
  // Only the first HARD object decides: a goal inside it stays reachable.
  n.blocked = p_hard && !boxContainsPosition(getWorldBox(p_hard), cell(m_goal_x, m_goal_y));
  n.blocked_stamp = m_stamp;
  return n.blocked;
}

void PathFind::pushOpen(int x, int y) {
  const Node& n = node(x, y);
  m_open.push_back(Entry{n.f, n.discovered, x, y});
  std::push_heap(m_open.begin(), m_open.end(), ExpandFirst());
}

bool PathFind::popOpen(int& x, int& y) {
  while (!m_open.empty()) {
    std::pop_heap(m_open.begin(), m_open.end(), ExpandFirst());
    Entry top = m_open.back();
    m_open.pop_back();
    const Node& n = node(top.x, top.y);
    if (n.state != OPEN || n.f != top.f) continue;  // stale
    x = top.x;
    y = top.y;
    m_open_count--;
    return true;
  }
  return false;
}

Path PathFind::getPath() const {
  if (!m_found) return Path();
  std::vector<Vector> waypoints;
  int x = m_goal_x;
  int y = m_goal_y;
  while (x != m_start_x || y != m_start_y) {
    waypoints.push_back(cell(x, y));
    const Node& n = node(x, y);
    x = n.parent_x;
    y = n.parent_y;
  }
  waypoints.push_back(cell(m_start_x, m_start_y));
  std::reverse(waypoints.begin(), waypoints.end());
  return Path(std::move(waypoints));
}

}  // namespace qx
