/*
 * Runs a plain A* search over one-unit cells from an object's position to a goal. The constructor
 * lays out the node graph, or leaves it empty when no search is possible. Each cycleOnce() then
 * expands one cell, the start first, and costs its neighbours for the open list. After it returns
 * 2, getPath() follows the parent links back from the goal. Stop calling at the first result other
 * than 1, since a later call would still expand a cell.
 */
#include "tests/world/ReferencePathFind.h"

#include <algorithm>
#include <cmath>

#include "engine/core/LogManager.h"
#include "engine/world/Object.h"
#include "engine/world/ObjectList.h"
#include "engine/world/WorldManager.h"
#include "engine/world/geometry.h"

namespace qxtest {

namespace {
qx::Vector position(int x, int y) {
  return qx::Vector(static_cast<float>(x), static_cast<float>(y));
}
}  // namespace

// Casting cuts towards zero, so a start at x = -0.5 becomes column 0 and passes the range test
// below. p_object is read at once and must not be null.
ReferencePathFind::ReferencePathFind(qx::Object* p_object, qx::Vector goal, qx::Object* p_target)
    : m_p_object(p_object),
      m_p_target(p_target),
      m_start(static_cast<int>(p_object->getPosition().getX()),
              static_cast<int>(p_object->getPosition().getY())),
      m_goal(static_cast<int>(goal.getX()), static_cast<int>(goal.getY())),
      m_width(0),
      m_height(0),
      m_found(false) {
  qx::Box boundary = qx::WorldManager::getInstance().getBoundary();
  int width = static_cast<int>(boundary.getHorizontal());
  int height = static_cast<int>(boundary.getVertical());
  if (width <= 0 || height <= 0) return;
  if (m_start.first < 0 || m_start.second < 0 || m_start.first >= width || m_start.second >= height)
    return;
  m_width = width;
  m_height = height;
  m_nodes.assign(height, std::vector<Node>(width));
  at(m_start).g = 0;
}

bool ReferencePathFind::holds(const std::vector<Cell>& list, Cell c) {
  for (const Cell& entry : list)
    if (entry == c) return true;
  return false;
}

// The first HARD object met decides alone. If its box covers the goal, the cell counts as free, so
// a path can end inside a solid object.
bool ReferencePathFind::isBlocked(Cell c) const {
  qx::ObjectList collisions =
      qx::WorldManager::getInstance().getCollisions(m_p_object, position(c.first, c.second));
  for (qx::ObjectListIterator li(&collisions); !li.isDone(); li.next()) {
    qx::Object* p_o = li.currentObject();
    if (p_o->getSolidness() != qx::HARD) continue;
    return !qx::boxContainsPosition(qx::getWorldBox(p_o), position(m_goal.first, m_goal.second));
  }
  return false;
}

int ReferencePathFind::cycleOnce() {
  if (m_nodes.empty()) {
    qx::LogManager::getInstance().writeLog(
        "PathFind::cycleOnce(): node graph not allocated.  Cannot find path.");
    return 0;
  }

  Cell current = m_start;
  if (!m_open.empty()) {
    // Scanning down from the end with a strict comparison gives ties to the cell added last: of f
    // values 5, 3, 3 the third wins.
    size_t best = m_open.size() - 1;
    for (size_t i = m_open.size(); i-- > 0;) {
      if (at(m_open[i]).f < at(m_open[best]).f) best = i;
    }
    current = m_open[best];
    m_open.erase(std::find(m_open.begin(), m_open.end(), current));
  }
  m_closed.push_back(current);

  if (current == m_goal) m_found = true;
  if (m_p_target) {
    qx::Box here = qx::getWorldBox(m_p_object, position(current.first, current.second));
    qx::Box there = qx::getWorldBox(m_p_target, position(m_goal.first, m_goal.second));
    if (qx::boxIntersectsBox(here, there)) {
      m_found = true;
      // getPath() walks back from m_goal, and the old goal may never have been given a parent.
      m_goal = current;
    }
  }
  if (m_found) return 2;

  for (int dy = -1; dy <= 1; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      if (dx == 0 && dy == 0) continue;
      Cell next(current.first + dx, current.second + dy);
      if (next.first < 0 || next.first >= m_width || next.second < 0 || next.second >= m_height)
        continue;
      if (holds(m_closed, next)) continue;
      if (isBlocked(next)) continue;
      bool diagonal = dx != 0 && dy != 0;
      // One free side cell is enough for a diagonal step.
      if (diagonal && isBlocked(Cell(next.first, current.second)) &&
          isBlocked(Cell(current.first, next.second)))
        continue;

      float g = static_cast<float>(at(current).g + (diagonal ? std::sqrt(2.0) : 1.0));
      bool open = holds(m_open, next);
      // An equal cost passes and takes the new parent; the cell keeps its place in the open list.
      if (open && g > at(next).g) continue;
      double gx = m_goal.first - next.first;
      double gy = m_goal.second - next.second;
      Node& n = at(next);
      n.parent = current;
      n.g = g;
      n.f = static_cast<float>(g + std::sqrt(gx * gx + gy * gy));
      if (!open) m_open.push_back(next);
    }
  }
  return m_open.empty() ? 0 : 1;
}

qx::Path ReferencePathFind::getPath() const {
  if (!m_found) return qx::Path();
  std::vector<qx::Vector> waypoints;
  // The start is closed first, so its parent is never set; the walk ends there and the start is
  // added separately.
  for (Cell c = m_goal; c != m_start; c = at(c).parent)
    waypoints.push_back(position(c.first, c.second));
  waypoints.push_back(position(m_start.first, m_start.second));
  std::reverse(waypoints.begin(), waypoints.end());
  return qx::Path(waypoints);
}

}  // namespace qxtest
