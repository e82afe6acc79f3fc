#include "engine/world/Grid.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>

#include "engine/core/Config.h"
#include "engine/core/LogManager.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "engine/world/geometry.h"

namespace qx {

namespace {
const LogManager& logger() {
  return LogManager::getInstance();
}

int floorDiv(float value, int size) {
  return static_cast<int>(std::floor(value / static_cast<float>(size)));
}
}  // namespace

Grid::Grid()
    : m_started(false),
      m_num_cols(0),
      m_num_rows(0),
      m_cell_width(Config::getInstance().getGridWidth()),
      m_cell_height(Config::getInstance().getGridHeight()) {}

int Grid::startUp() {
  if (m_started) {
    logger().writeLog("Grid::startUp(): Warning! Grid allocated. Not proceeding.");
    return -1;
  }
  Box boundary = WorldManager::getInstance().getBoundary();
  m_num_cols =
      static_cast<int>(std::ceil(boundary.getHorizontal() / static_cast<float>(m_cell_width)));
  m_num_rows =
      static_cast<int>(std::ceil(boundary.getVertical() / static_cast<float>(m_cell_height)));
  m_num_cols = std::max(m_num_cols, 0);
  m_num_rows = std::max(m_num_rows, 0);
  logger().writeLog(5, "Grid::startUp(): m_num_cols %d, m_num_rows %d", m_num_cols, m_num_rows);
  try {
    m_cells.assign(static_cast<size_t>(m_num_cols) * m_num_rows, ObjectList());
  } catch (const std::bad_alloc&) {
    logger().writeLog("Grid::startUp(): Error! Unable to allocate %d grid rows.", m_num_rows);
    return -1;
  }
  m_out_of_bounds.clear();
  m_started = true;
  return 0;
}

void Grid::shutDown() {
  std::vector<ObjectList>().swap(m_cells);
  m_out_of_bounds.clear();
  m_started = false;
}

Grid::Span Grid::spanOf(const Object* p_o, Vector position) const {
  Box box = getWorldBox(p_o, position);
  float x0 = box.getCorner().getX();
  float y0 = box.getCorner().getY();
  int c0 = floorDiv(x0, m_cell_width);
  int r0 = floorDiv(y0, m_cell_height);
  int c1 = floorDiv(x0 + box.getHorizontal(), m_cell_width);
  int r1 = floorDiv(y0 + box.getVertical(), m_cell_height);
  Span span;
  span.outside = r0 < 0 || c0 < 0 || r1 >= m_num_rows || c1 >= m_num_cols;
  span.col0 = std::max(c0, 0);
  span.row0 = std::max(r0, 0);
  span.col1 = std::min(c1, m_num_cols - 1);
  span.row1 = std::min(r1, m_num_rows - 1);
  return span;
}

bool Grid::refused(const char* operation, const Object* p_o) const {
  if (!m_started) {
    logger().writeLog("Grid::%s(): Error! grid is NULL", operation);
    return true;
  }
  if (!p_o) {
    logger().writeLog("Grid::%s(): Error! Object is NULL", operation);
    return true;
  }
  return false;
}

int Grid::eachCell(const Span& span, const std::function<int(ObjectList&)>& change) {
  int result = 0;
  if (span.outside && change(m_out_of_bounds) != 0) result = -1;
  for (int r = span.row0; r <= span.row1; r++) {
    for (int c = span.col0; c <= span.col1; c++) {
      if (change(cellAt(c, r)) != 0) result = -1;
    }
  }
  return result;
}

const ObjectList& Grid::cell(int column, int row) const {
  if (column == -1 && row == -1) return m_out_of_bounds;
  return cellAt(column, row);
}

int Grid::insertObject(Object* p_o) {
  if (refused("insertObject", p_o)) return -1;
  if (p_o->getSolidness() == HARD) m_hard_revision++;
  return eachCell(spanOf(p_o, p_o->getPosition()),
                  [p_o](ObjectList& cell) { return cell.insert(p_o); });
}

int Grid::removeObject(Object* p_o) {
  if (refused("removeObject", p_o)) return -1;
  if (!p_o->isSolid() || !p_o->isActive()) return 0;
  if (p_o->getSolidness() == HARD) m_hard_revision++;
  return eachCell(spanOf(p_o, p_o->getPosition()),
                  [p_o](ObjectList& cell) { return cell.remove(p_o); });
}

int Grid::updatePosition(Object* p_o, Vector position) {
  if (refused("updatePosition", p_o)) return -1;
  if (p_o->getSolidness() == HARD) m_hard_revision++;
  Span from = spanOf(p_o, p_o->getPosition());
  Span to = spanOf(p_o, position);
  int result = 0;
  if (from.outside && !to.outside && m_out_of_bounds.remove(p_o) != 0) result = -1;
  for (int r = from.row0; r <= from.row1; r++) {
    for (int c = from.col0; c <= from.col1; c++) {
      if (!to.contains(c, r) && cellAt(c, r).remove(p_o) != 0) result = -1;
    }
  }
  if (to.outside && !from.outside && m_out_of_bounds.insert(p_o) != 0) result = -1;
  for (int r = to.row0; r <= to.row1; r++) {
    for (int c = to.col0; c <= to.col1; c++) {
      if (!from.contains(c, r) && cellAt(c, r).insert(p_o) != 0) result = -1;
    }
  }
  return result;
}

ObjectList Grid::getCollisions(const Object* p_o, Vector where) const {
  if (refused("getCollisions", p_o)) return ObjectList();
  Span span = spanOf(p_o, where);
  Box box = getWorldBox(p_o, where);
  ObjectList found;
  bool many_cells = span.outside + (span.col1 - span.col0 + 1) * (span.row1 - span.row0 + 1) > 1;
  // Each object counts once, at the first cell it is met in.
  auto consider = [&](const ObjectList& list) {
    for (ObjectListIterator li(&list); !li.isDone(); li.next()) {
      Object* p_other = li.currentObject();
      if (p_other == p_o || !boxIntersectsBox(getWorldBox(p_other), box)) continue;
      bool seen = false;
      if (many_cells) {
        for (ObjectListIterator fi(&found); !fi.isDone() && !seen; fi.next())
          seen = fi.currentObject() == p_other;
      }
      if (!seen) found.insert(p_other);
    }
  };
  if (span.outside) consider(m_out_of_bounds);
  for (int r = span.row0; r <= span.row1; r++) {
    for (int c = span.col0; c <= span.col1; c++) consider(cellAt(c, r));
  }
  return found;
}

Object* Grid::firstHardCollision(const Object* p_o, Vector where) const {
  if (refused("firstHardCollision", p_o)) return nullptr;
  Span span = spanOf(p_o, where);
  Box box = getWorldBox(p_o, where);
  // The same walk as getCollisions: an object met again in a later cell was already judged.
  auto first = [&](const ObjectList& list) -> Object* {
    for (ObjectListIterator li(&list); !li.isDone(); li.next()) {
      Object* p_other = li.currentObject();
      if (p_other != p_o && p_other->getSolidness() == HARD &&
          boxIntersectsBox(getWorldBox(p_other), box))
        return p_other;
    }
    return nullptr;
  };
  if (span.outside) {
    if (Object* p_hard = first(m_out_of_bounds)) return p_hard;
  }
  for (int r = span.row0; r <= span.row1; r++) {
    for (int c = span.col0; c <= span.col1; c++) {
      if (Object* p_hard = first(cellAt(c, r))) return p_hard;
    }
  }
  return nullptr;
}

}  // namespace qx
