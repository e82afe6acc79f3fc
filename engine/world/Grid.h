// The scene graph's spatial index: the world divided into cells of a configured size, each
// listing the active solid objects whose boxes touch it, plus one list for boxes reaching
// outside the grid. Collision checks look only at the objects in the cells under a box.
#pragma once

#include <cstdint>

#include <functional>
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
  // The objects filed in one cell; (-1, -1) is the out-of-bounds list.
  const ObjectList& cell(int column, int row) const;

 private:
  // The cells a box covers: an inclusive range of columns and rows, clamped to the grid, and
  // whether the box also reaches outside it.
  struct Span {
    int col0, row0, col1, row1;
    bool outside;
    bool contains(int col, int row) const {
      return col >= col0 && col <= col1 && row >= row0 && row <= row1;
    }
  };
  Span spanOf(const Object* p_o, Vector position) const;
  // Logs and answers true when the grid is not started or there is no object.
  bool refused(const char* operation, const Object* p_o) const;
  // Applies `change` to every list of the span in cell order; -1 when any application failed.
  int eachCell(const Span& span, const std::function<int(ObjectList&)>& change);
  ObjectList& cellAt(int column, int row) { return m_cells[row * m_num_cols + column]; }
  const ObjectList& cellAt(int column, int row) const { return m_cells[row * m_num_cols + column]; }

  std::vector<ObjectList> m_cells;
  bool m_started;
  ObjectList m_out_of_bounds;
  std::uint64_t m_hard_revision = 0;
  int m_num_cols;
  int m_num_rows;
  int m_cell_width;
  int m_cell_height;
};

}  // namespace qx
