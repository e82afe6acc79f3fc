#include "engine/world/Grid.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/Config.h"
#include "engine/core/LogManager.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "engine/world/geometry.h"
#include "engine/world/prefetch.h"

namespace qx {

namespace {

// floor(value / size) as a whole number, the division in single precision. Truncation then a
// step down for negative fractions gives floor's result without a call into the maths library.
// A far-off (or undefined) coordinate, which an int could not hold, counts as far beyond every
// cell on its side; NaN as before the first.
int floorDiv(float value, int size) {
  const int FAR = 1 << 30;
  float quotient = value / static_cast<float>(size);
  if (!(quotient > -static_cast<float>(FAR))) return -FAR;
  if (quotient >= static_cast<float>(FAR)) return FAR;
  int whole = static_cast<int>(quotient);
  return quotient < static_cast<float>(whole) ? whole - 1 : whole;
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
  logger().writeLog(LOG_DETAIL, "Grid::startUp(): m_num_cols %d, m_num_rows %d", m_num_cols,
                    m_num_rows);
  try {
    m_cells.assign(static_cast<size_t>(m_num_cols) * m_num_rows + 1, Cell());
  } catch (const std::bad_alloc&) {
    logger().writeLog("Grid::startUp(): Error! Unable to allocate %d grid rows.", m_num_rows);
    return -1;
  }
  m_entries.clear();
  m_abandoned = 0;
  m_live = 0;
  m_inverse_width = 1.0f / static_cast<float>(m_cell_width);
  m_inverse_height = 1.0f / static_cast<float>(m_cell_height);
  m_started = true;
  return 0;
}

void Grid::shutDown() {
  std::vector<Cell>().swap(m_cells);
  std::vector<Entry>().swap(m_entries);
  m_abandoned = 0;
  m_live = 0;
  m_started = false;
}

Grid::Span Grid::spanOf(Box world_box) const {
  float x0 = world_box.getCorner().getX();
  float y0 = world_box.getCorner().getY();
  int c0 = floorDiv(x0, m_cell_width);
  int r0 = floorDiv(y0, m_cell_height);
  int c1 = floorDiv(x0 + world_box.getHorizontal(), m_cell_width);
  int r1 = floorDiv(y0 + world_box.getVertical(), m_cell_height);
  Span span;
  span.outside = r0 < 0 || c0 < 0 || r1 >= m_num_rows || c1 >= m_num_cols;
  span.col0 = std::max(c0, 0);
  span.row0 = std::max(r0, 0);
  // A span that misses the grid ends just before it starts, so that its size in cells is 0
  // however far off the box lies (rather than a negative number that overflows in a product).
  span.col1 = std::max(std::min(c1, m_num_cols - 1), span.col0 - 1);
  span.row1 = std::max(std::min(r1, m_num_rows - 1), span.row0 - 1);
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

template <typename Visit>
void Grid::eachCell(const Span& span, Visit visit) const {
  if (span.outside) visit(outOfBoundsIndex());
  for (int r = span.row0; r <= span.row1; r++) {
    for (int c = span.col0; c <= span.col1; c++) visit(indexOf(c, r));
  }
}

namespace {
// Room for a cell of `count` entries: half as much again, so that a cell whose count wanders up
// and down moves seldom, and never less than a few entries.
std::uint32_t roomFor(std::uint32_t count) {
  const std::uint32_t MIN_ROOM = 4;
  return std::max(MIN_ROOM, count + count / 2);
}
}  // namespace

bool Grid::grow(int cell) {
  try {
    // A cell that moves leaves its old room behind; once that outweighs the entries in use,
    // lay the store out afresh.
    if (m_abandoned > 64 && m_abandoned > m_live) {
      if (!compact()) return false;
      if (m_cells[cell].count < m_cells[cell].capacity) return true;
    }
    Cell& c = m_cells[cell];
    std::uint32_t room = roomFor(c.count + 1);
    if (c.begin + c.capacity == m_entries.size()) {
      m_entries.resize(c.begin + room);  // the last cell in the store grows where it is
    } else {
      std::size_t begin = m_entries.size();
      m_entries.resize(begin + room);
      std::copy_n(m_entries.begin() + c.begin, c.count, m_entries.begin() + begin);
      m_abandoned += c.capacity;
      c.begin = static_cast<std::uint32_t>(begin);
    }
    c.capacity = room;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool Grid::compact() {
  std::vector<Cell> cells;
  std::vector<Entry> laid_out;
  try {
    cells = m_cells;
    laid_out.reserve(m_live + m_live / 2 + 4 * m_cells.size());
    for (Cell& c : cells) {
      std::size_t begin = laid_out.size();
      laid_out.insert(laid_out.end(), m_entries.begin() + c.begin,
                      m_entries.begin() + c.begin + c.count);
      c.capacity = c.count == 0 ? 0 : roomFor(c.count);
      laid_out.resize(begin + c.capacity);
      c.begin = static_cast<std::uint32_t>(begin);
    }
  } catch (const std::bad_alloc&) {
    return false;  // nothing has changed
  }
  m_cells.swap(cells);
  m_entries.swap(laid_out);
  m_abandoned = 0;
  return true;
}

int Grid::append(int cell, Object* p_o, Box world_box) {
  if (m_cells[cell].count == m_cells[cell].capacity && !grow(cell)) return -1;
  Cell& c = m_cells[cell];
  Vector corner = world_box.getCorner();
  m_live++;
  entriesOf(c)[c.count++] =
      Entry{p_o, corner.getX(), corner.getY(), world_box.getHorizontal(), world_box.getVertical()};
  return 0;
}

int Grid::removeFrom(int cell, const Object* p_o) {
  Cell& c = m_cells[cell];
  Entry* p_first = entriesOf(c);
  Entry* p_end = p_first + c.count;
  Entry* p_found =
      std::find_if(p_first, p_end, [p_o](const Entry& entry) { return entry.p_object == p_o; });
  if (p_found == p_end) return -1;
  std::copy(p_found + 1, p_end, p_found);  // the rest keep their arrival order
  c.count--;
  m_live--;
  return 0;
}

void Grid::refresh(int cell, const Object* p_o, Box world_box) {
  const Cell& c = m_cells[cell];
  Vector corner = world_box.getCorner();
  for (Entry* p_entry = entriesOf(c); p_entry != entriesOf(c) + c.count; p_entry++) {
    if (p_entry->p_object != p_o) continue;
    p_entry->x = corner.getX();
    p_entry->y = corner.getY();
    p_entry->width = world_box.getHorizontal();
    p_entry->height = world_box.getVertical();
  }
}

ObjectList Grid::cell(int column, int row) const {
  const Cell& c = m_cells[column == -1 && row == -1 ? outOfBoundsIndex() : indexOf(column, row)];
  ObjectList list;
  for (std::uint32_t i = 0; i < c.count; i++) list.insert(entriesOf(c)[i].p_object);
  return list;
}

int Grid::insertObject(Object* p_o) {
  if (refused("insertObject", p_o)) return -1;
  if (p_o->getSolidness() == HARD) m_hard_revision++;
  Box box = getWorldBox(p_o);
  int result = 0;
  eachCell(spanOf(box), [&](int cell) {
    if (append(cell, p_o, box) != 0) result = -1;
  });
  return result;
}

int Grid::removeObject(Object* p_o) {
  if (refused("removeObject", p_o)) return -1;
  if (!p_o->isSolid() || !p_o->isActive()) return 0;
  if (p_o->getSolidness() == HARD) m_hard_revision++;
  int result = 0;
  eachCell(spanOf(getWorldBox(p_o)), [&](int cell) {
    if (removeFrom(cell, p_o) != 0) result = -1;
  });
  return result;
}

int Grid::updatePosition(Object* p_o, Vector position) {
  if (refused("updatePosition", p_o)) return -1;
  if (p_o->getSolidness() == HARD) m_hard_revision++;
  Box to_box = getWorldBox(p_o, position);
  Span from = spanOf(getWorldBox(p_o));
  Span to = spanOf(to_box);
  int result = 0;
  // Cells the object stays in keep it at its place, with its new box.
  if (from.outside && !to.outside && removeFrom(outOfBoundsIndex(), p_o) != 0) result = -1;
  if (from.outside && to.outside) refresh(outOfBoundsIndex(), p_o, to_box);
  for (int r = from.row0; r <= from.row1; r++) {
    for (int c = from.col0; c <= from.col1; c++) {
      if (to.contains(c, r)) {
        refresh(indexOf(c, r), p_o, to_box);
      } else if (removeFrom(indexOf(c, r), p_o) != 0) {
        result = -1;
      }
    }
  }
  if (to.outside && !from.outside && append(outOfBoundsIndex(), p_o, to_box) != 0) result = -1;
  for (int r = to.row0; r <= to.row1; r++) {
    for (int c = to.col0; c <= to.col1; c++) {
      if (!from.contains(c, r) && append(indexOf(c, r), p_o, to_box) != 0) result = -1;
    }
  }
  return result;
}

ObjectList Grid::getCollisions(const Object* p_o, Vector where) const {
  if (refused("getCollisions", p_o)) return ObjectList();
  Box box = getWorldBox(p_o, where);
  Span span = spanOf(box);
  ObjectList found;
  bool many_cells = span.outside + (span.col1 - span.col0 + 1) * (span.row1 - span.row0 + 1) > 1;
  // Each object counts once, at the first cell it is met in.
  eachCell(span, [&](int cell) {
    const Cell& c = m_cells[cell];
    for (const Entry* p_entry = entriesOf(c); p_entry != entriesOf(c) + c.count; p_entry++) {
      Object* p_other = p_entry->p_object;
      if (p_other == p_o || !boxIntersectsBox(p_entry->box(), box)) continue;
      bool seen = false;
      if (many_cells) {
        for (ObjectListIterator fi(&found); !fi.isDone() && !seen; fi.next())
          seen = fi.currentObject() == p_other;
      }
      if (seen) continue;
      found.insert(p_other);
      prefetchLine(p_other);  // its handler is called soon: start fetching it now
    }
  });
  return found;
}

Object* Grid::firstHardCollision(const Object* p_o, Vector where) const {
  if (refused("firstHardCollision", p_o)) return nullptr;
  Box box = getWorldBox(p_o, where);
  Span span = spanOf(box);
  // The same walk as getCollisions: an object met again in a later cell was already judged.
  Object* p_hard = nullptr;
  eachCell(span, [&](int cell) {
    const Cell& c = m_cells[cell];
    for (const Entry* p_entry = entriesOf(c); p_entry != entriesOf(c) + c.count && !p_hard;
         p_entry++) {
      // The box first: it is in the cell, while the solidness means a visit to the object.
      if (p_entry->p_object != p_o && boxIntersectsBox(p_entry->box(), box) &&
          p_entry->p_object->getSolidness() == HARD)
        p_hard = p_entry->p_object;
    }
  });
  return p_hard;
}

int Grid::hintCell(const Object* p_o, Vector where) const {
  if (!m_started) return -1;
  // Multiplications rather than divisions: a hint need not be exact, and should cost little.
  Vector corner = p_o->getBox().getCorner() + where;
  float column = corner.getX() * m_inverse_width;
  float row = corner.getY() * m_inverse_height;
  // Checked as floats, so that no far-off (or undefined) position is turned into an int.
  if (!(column >= 0 && row >= 0 && column < static_cast<float>(m_num_cols) &&
        row < static_cast<float>(m_num_rows)))
    return -1;
  return indexOf(static_cast<int>(column), static_cast<int>(row));
}

void Grid::prefetchCell(const Object* p_o, Vector where) const {
  int cell = hintCell(p_o, where);
  if (cell >= 0) prefetchLine(&m_cells[cell]);
}

void Grid::prefetchEntries(const Object* p_o, Vector where) const {
  int cell = hintCell(p_o, where);
  if (cell < 0) return;
  const Cell& c = m_cells[cell];
  const char* p_bytes = reinterpret_cast<const char*>(entriesOf(c));
  const std::size_t MAX_BYTES = 256;  // a crowded cell's tail is left to the hardware
  std::size_t size = std::min(c.count * sizeof(Entry), MAX_BYTES);
  for (std::size_t at = 0; at < size; at += 64) prefetchLine(p_bytes + at);
}

}  // namespace qx
