/*
 * Checks in which cells the world's grid files an object and what collision queries read back from
 * them. Cells measure 20 by 8 units, and (-1,-1) names the list for whatever reaches out of
 * bounds. Most tests start a world, change objects through their own setters and then look at the
 * grid, which has to follow by itself. The last one drives a separate Grid directly to check its
 * error reports.
 */
#include <gtest/gtest.h>

#include "engine/core/LogManager.h"
#include "engine/world/Grid.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/world.h"

using qx::Object;
using qx::Vector;

namespace {

const qx::Grid& grid() {
  return qx::WorldManager::getInstance().getSceneGraph().getGrid();
}

// The cells holding an object, in cell order, as "(c,r)" texts.
std::vector<std::string> cellsOf(const Object* p_o) {
  // Each match is added without stopping at the first, so an object filed twice in one cell would
  // appear twice and fail the comparison.
  std::vector<std::string> cells;
  auto check = [&](int c, int r) {
    qx::ObjectList list = grid().cell(c, r);
    for (qx::ObjectListIterator li(&list); !li.isDone(); li.next()) {
      if (li.currentObject() == p_o)
        cells.push_back("(" + std::to_string(c) + "," + std::to_string(r) + ")");
    }
  };
  // Expected lists must keep this order: out of bounds first, then row by row, with (1,0) before
  // (0,1).
  check(-1, -1);
  for (int r = 0; r < grid().getRows(); r++) {
    for (int c = 0; c < grid().getColumns(); c++) check(c, r);
  }
  return cells;
}

using Cells = std::vector<std::string>;

}  // namespace

// 80 / 20 gives 4 columns and 24 / 8 gives 3 rows, while 81 / 20 = 4.05 needs a fifth column. The
// new boundary takes effect without a restart.
TEST(Grid, SizeFollowsTheBoundaryRoundedUp) {
  qxtest::startWorld(80, 24);
  EXPECT_EQ(grid().getColumns(), 4);
  EXPECT_EQ(grid().getRows(), 3);
  qx::WorldManager::getInstance().setBoundary(qx::Box(Vector(0, 0), 81, 24));
  EXPECT_EQ(grid().getColumns(), 5);
  EXPECT_EQ(grid().getRows(), 3);
}

// An object is filed in every cell its box reaches, and also out of bounds when part of it sticks
// out. At (20, 8) the box covers 19.5 to 20.49 by 7.5 to 8.49, hence four cells.
TEST(Grid, CellsAtEdgesAndOutside) {
  qxtest::startWorld(80, 24);
  struct Case {
    Vector position;
    Cells cells;
  };
  const Case cases[] = {
      {Vector(1, 1), {"(0,0)"}},
      {Vector(0.2f, 1), {"(-1,-1)", "(0,0)"}},   // box starts at -0.3
      {Vector(79.8f, 5), {"(-1,-1)", "(3,0)"}},  // box ends at 80.29
      {Vector(19.5f, 1), {"(0,0)"}},             // 19.0 .. 19.99
      {Vector(20, 1), {"(0,0)", "(1,0)"}},       // 19.5 .. 20.49
      {Vector(20, 8), {"(0,0)", "(1,0)", "(0,1)", "(1,1)"}},
      {Vector(200, 200), {"(-1,-1)"}},
      {Vector(-50, 10), {"(-1,-1)"}},
  };
  for (const Case& c : cases) {
    Object o;
    o.setPosition(c.position);
    EXPECT_EQ(cellsOf(&o), c.cells) << c.position.toString();
  }
}

// With no cells at all, both objects share the out-of-bounds list. They still find each other
// there, and the count of 1 shows that the asking object is left out.
TEST(Grid, ZeroSizedWorldFilesEverythingOutOfBounds) {
  qxtest::startWorld(0, 0);
  Object o;
  EXPECT_EQ(cellsOf(&o), Cells{"(-1,-1)"});
  Object other;
  EXPECT_EQ(qx::WorldManager::getInstance().getCollisions(&o, o.getPosition()).getCount(), 1);
}

// A move changes only the cells entered or left. Were `a` taken out and filed again each time, it
// would end up behind `b` in cell (0,0), and the order of collisions would change with it.
TEST(Grid, MovingKeepsPlacesInSharedCells) {
  qxtest::startWorld(80, 24);
  Object a, b;
  b.setPosition(Vector(2, 2));
  a.setPosition(Vector(3, 3));  // still cell (0,0) only: a keeps its place before b
  ASSERT_EQ(grid().cell(0, 0).getCount(), 2);
  EXPECT_EQ(grid().cell(0, 0)[0], &a);
  a.setPosition(Vector(20, 3));  // now also in (1,0); still first in (0,0)
  EXPECT_EQ(grid().cell(0, 0)[0], &a);
  EXPECT_EQ(cellsOf(&a), (Cells{"(0,0)", "(1,0)"}));
  a.setPosition(Vector(30, 3));
  EXPECT_EQ(cellsOf(&a), Cells{"(1,0)"});
  a.setPosition(Vector(90, 3));
  EXPECT_EQ(cellsOf(&a), Cells{"(-1,-1)"});
}

// The SPECTRAL and the inactive object stand exactly where `left` does, so only their state keeps
// them out of the hits.
TEST(Grid, CollisionsAcrossCellBordersOncePerObjectNeverSelf) {
  qxtest::startWorld(80, 24);
  Object left, right, big, spectral, inactive;
  left.setPosition(Vector(19.5f, 4));   // 19.0 .. 19.99, cell column 0
  right.setPosition(Vector(20.4f, 4));  // 19.9 .. 20.89, columns 0 and 1
  big.setBox(qx::Box(Vector(-10, -2), 20, 4));
  big.setPosition(Vector(20, 4));  // spans columns 0 and 1, rows 0 and 1
  spectral.setSolidness(qx::SPECTRAL);
  spectral.setPosition(Vector(19.5f, 4));
  inactive.setPosition(Vector(19.5f, 4));
  inactive.setActive(false);

  qx::ObjectList hits = qx::WorldManager::getInstance().getCollisions(&left, left.getPosition());
  ASSERT_EQ(hits.getCount(), 2);
  EXPECT_EQ(hits[0], &right);
  EXPECT_EQ(hits[1], &big);

  // Asks about a place without moving `big` there. Its box would span 10.5 to 30.5, over columns 0
  // and 1; `right` is filed in both and must be counted once.
  qx::ObjectList from_far =
      qx::WorldManager::getInstance().getCollisions(&big, Vector(20.5f, 4.5f));
  EXPECT_EQ(from_far.getCount(), 2);
}

// The lower object is made before the upper one but comes after it in the hits, because cells are
// visited row by row. `outside` lies only in the out-of-bounds list, which is read first.
TEST(Grid, CandidatesInCellOrder) {
  qxtest::startWorld(80, 24);
  Object mover, in_lower_cell, in_upper_cell, outside;
  mover.setBox(qx::Box(Vector(0, 0), 4, 20));
  mover.setPosition(Vector(-2, 1));  // reaches outside and down through rows 0..2 of column 0
  in_lower_cell.setPosition(Vector(1, 18));
  in_upper_cell.setPosition(Vector(1, 2));
  outside.setPosition(Vector(-1, 10));
  qx::ObjectList hits = qx::WorldManager::getInstance().getCollisions(&mover, mover.getPosition());
  ASSERT_EQ(hits.getCount(), 3);
  EXPECT_EQ(hits[0], &outside);
  EXPECT_EQ(hits[1], &in_upper_cell);
  EXPECT_EQ(hits[2], &in_lower_cell);
}

// The sequence matters. Before startUp() the missing grid is reported, although the object is null
// too; after it the same calls report the object. A second startUp() fails with a warning, and
// repeating shutDown() logs nothing.
TEST(Grid, MisuseIsReported) {
  qxtest::LogCapture capture;
  qx::Grid g;
  Object* p_none = nullptr;
  EXPECT_EQ(g.insertObject(p_none), -1);
  EXPECT_EQ(g.removeObject(p_none), -1);
  EXPECT_EQ(g.updatePosition(p_none, Vector()), -1);
  EXPECT_TRUE(g.getCollisions(p_none, Vector()).isEmpty());
  EXPECT_EQ(g.startUp(), 0);
  EXPECT_EQ(g.startUp(), -1);
  EXPECT_EQ(g.insertObject(p_none), -1);
  EXPECT_TRUE(g.getCollisions(p_none, Vector()).isEmpty());
  g.shutDown();
  g.shutDown();
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "Grid::insertObject(): Error! grid is NULL",
                                 "Grid::removeObject(): Error! grid is NULL",
                                 "Grid::updatePosition(): Error! grid is NULL",
                                 "Grid::getCollisions(): Error! grid is NULL",
                                 "Grid::startUp(): Warning! Grid allocated. Not proceeding.",
                                 "Grid::insertObject(): Error! Object is NULL",
                                 "Grid::getCollisions(): Error! Object is NULL",
                             }));
}
