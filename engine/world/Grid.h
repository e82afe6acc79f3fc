// The scene graph's spatial index: the world divided into cells of a configured size, each
// listing the active solid objects whose boxes touch it, plus one list for boxes reaching
// outside the grid. Collision checks look only at the objects in the cells under a box.
//
// A cell keeps, beside each object, the world box the object has while it is filed there, so
// that judging a cell's candidates reads the cell's own memory rather than every object's. The
// object setters keep that copy true: a filed object's position changes only through
// updatePosition (before the object takes it) and its box only by leaving and re-entering.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vector>

#include "engine/world/Box.h"
#include "engine/world/ObjectList.h"
#include "engine/world/Vector.h"

namespace qx {

class Object;

class Grid {
 public:
  // Cell sizes come from the configuration as it is at construction.
  Grid();

  // Builds empty cells covering the world manager's current boundary.
  int startUp();
  // Releases the cells and empties the out-of-bounds list.
  void shutDown();
  bool isStarted() const { return m_started; }

  int insertObject(Object* p_o);
  int removeObject(Object* p_o);
  // Moves the object from the cells of its current position to those of `position`.
  int updatePosition(Object* p_o, Vector position);
  // Active solid objects other than p_o whose boxes overlap p_o's box at `where`, in cell
  // order (out-of-bounds list first, then row by row) and within a cell in arrival order.
  ObjectList getCollisions(const Object* p_o, Vector where) const;
  // The first HARD object of getCollisions(p_o, where), or null; found without building the
  // list, for path searches that ask it of every cell they look at.
  Object* firstHardCollision(const Object* p_o, Vector where) const;

  // Changes whenever a HARD object enters, leaves or moves in the grid (or an object's
  // solidness changes, see noteSolidnessChange): what blocks a cell can only have changed when
  // this has. Path searches use it to keep what they learnt about cells while it holds.
  std::uint64_t getHardRevision() const { return m_hard_revision; }
  void noteSolidnessChange() { m_hard_revision++; }

  int getColumns() const { return m_num_cols; }
  int getRows() const { return m_num_rows; }
  int getCellWidth() const { return m_cell_width; }
  int getCellHeight() const { return m_cell_height; }
  // A copy of the objects filed in one cell, in arrival order; (-1, -1) is the out-of-bounds
  // list.
  ObjectList cell(int column, int row) const;

  // Hints before a move, so that its collision check need not wait for memory: start loading
  // the record of the cell p_o would stand in at `where`, and once that is in, the cell's
  // entries. They change nothing.
  void prefetchCell(const Object* p_o, Vector where) const;
  void prefetchEntries(const Object* p_o, Vector where) const;

 private:
  // One filing of an object: the object and its world box (corner and size) at the position
  // it was filed for.
  struct Entry {
    Object* p_object;
    float x, y, width, height;
    Box box() const { return Box(Vector(x, y), width, height); }
  };
  // Where a cell's entries lie in the shared store: `count` entries in arrival order from
  // `begin`, with room for `capacity`.
  struct Cell {
    std::uint32_t begin = 0;
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
  };

  // The cells a box covers: an inclusive range of columns and rows, clamped to the grid, and
  // whether the box also reaches outside it.
  struct Span {
    int col0, row0, col1, row1;
    bool outside;
    bool contains(int col, int row) const {
      return col >= col0 && col <= col1 && row >= row0 && row <= row1;
    }
  };
  Span spanOf(Box world_box) const;
  // Logs and answers true when the grid is not started or there is no object.
  bool refused(const char* operation, const Object* p_o) const;
  // Calls `visit` with the index of every cell of the span, in cell order.
  template <typename Visit>
  void eachCell(const Span& span, Visit visit) const;
  int indexOf(int column, int row) const { return row * m_num_cols + column; }
  // The out-of-bounds list is kept as the last cell.
  int outOfBoundsIndex() const { return m_num_cols * m_num_rows; }
  const Entry* entriesOf(const Cell& cell) const { return m_entries.data() + cell.begin; }
  Entry* entriesOf(const Cell& cell) { return m_entries.data() + cell.begin; }

  int append(int cell, Object* p_o, Box world_box);
  // Removes the first filing of the object; -1 when there is none.
  int removeFrom(int cell, const Object* p_o);
  // Gives every filing of the object in the cell the new box, in place.
  void refresh(int cell, const Object* p_o, Box world_box);
  // Makes room for one more entry in a full cell; false when out of memory.
  bool grow(int cell);
  // Lays every cell out afresh in cell order, dropping the room cells left behind.
  bool compact();
  // The cell under the corner of p_o's box at `where`, roughly, for hints; -1 outside the grid.
  int hintCell(const Object* p_o, Vector where) const;

  // Every cell's entries live in one store, so that the grid is a few blocks of memory rather
  // than one per cell and neighbouring cells lie near each other.
  std::vector<Cell> m_cells;  // row by row, then the out-of-bounds list
  std::vector<Entry> m_entries;
  std::size_t m_abandoned = 0;  // room in m_entries left behind by cells that moved
  std::size_t m_live = 0;       // entries in use, in all cells
  bool m_started;
  std::uint64_t m_hard_revision = 0;
  int m_num_cols;
  int m_num_rows;
  int m_cell_width;
  int m_cell_height;
  float m_inverse_width = 0;  // for hints only: 1 / cell width
  float m_inverse_height = 0;
};

}  // namespace qx
