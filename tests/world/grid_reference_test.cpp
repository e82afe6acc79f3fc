// The grid against a plain model of its cells: per cell a list of objects, filed and moved by
// the grid's rules, with every box read from the object at the moment it is needed. Random
// worlds are changed through the public operations (placing, resizing, solidness, activity,
// deletion, moves with collisions and whole updates); after every change each cell must hold
// the same objects in the same order as the model, and collision queries must return the
// model's objects in the model's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/world.h"

using qx::Box;
using qx::Object;
using qx::Vector;

namespace {

using CellId = std::pair<int, int>;  // (column, row); (-1, -1) is the out-of-bounds list
using Objects = std::vector<Object*>;

// Touching counts: either interval's start lies within the other one.
bool overlap(float a, float a_size, float b, float b_size) {
  return (b <= a && a <= b + b_size) || (a <= b && b <= a + a_size);
}

bool touches(Box a, Box b) {
  return overlap(a.getCorner().getX(), a.getHorizontal(), b.getCorner().getX(),
                 b.getHorizontal()) &&
         overlap(a.getCorner().getY(), a.getVertical(), b.getCorner().getY(), b.getVertical());
}

Box boxAt(const Object* p_o, Vector at) {
  Box box = p_o->getBox();
  return Box(Vector(box.getCorner().getX() + at.getX(), box.getCorner().getY() + at.getY()),
             box.getHorizontal(), box.getVertical());
}

class ReferenceGrid {
 public:
  ReferenceGrid(int columns, int rows, int cell_width, int cell_height)
      : m_columns(columns), m_rows(rows), m_width(cell_width), m_height(cell_height) {}

  void file(Object* p_o, Vector at) {
    for (CellId id : cellsOf(p_o, at)) m_cells[id].push_back(p_o);
  }
  void unfile(const Object* p_o, Vector at) {
    for (CellId id : cellsOf(p_o, at)) removeFirst(m_cells[id], p_o);
  }
  void move(Object* p_o, Vector from, Vector to) {
    std::vector<CellId> before = cellsOf(p_o, from);
    std::vector<CellId> after = cellsOf(p_o, to);
    auto in = [](const std::vector<CellId>& ids, CellId id) {
      return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    for (CellId id : before) {
      if (!in(after, id)) removeFirst(m_cells[id], p_o);
    }
    for (CellId id : after) {
      if (!in(before, id)) m_cells[id].push_back(p_o);
    }
  }

  Objects cell(CellId id) const {
    auto found = m_cells.find(id);
    return found == m_cells.end() ? Objects() : found->second;
  }

  // Candidates gathered cell by cell, each once at its first cell, then kept when their boxes
  // touch p_o's box at `where`.
  Objects collisions(const Object* p_o, Vector where) const {
    Objects candidates;
    for (CellId id : cellsOf(p_o, where)) {
      for (Object* p_other : cell(id)) {
        if (std::find(candidates.begin(), candidates.end(), p_other) == candidates.end())
          candidates.push_back(p_other);
      }
    }
    Objects hits;
    Box box = boxAt(p_o, where);
    for (Object* p_other : candidates) {
      if (p_other != p_o && touches(boxAt(p_other, p_other->getPosition()), box))
        hits.push_back(p_other);
    }
    return hits;
  }

 private:
  // In cell order: the out-of-bounds list first, then row by row.
  std::vector<CellId> cellsOf(const Object* p_o, Vector at) const {
    Box box = boxAt(p_o, at);
    float x0 = box.getCorner().getX();
    float y0 = box.getCorner().getY();
    int c0 = static_cast<int>(std::floor(x0 / static_cast<float>(m_width)));
    int r0 = static_cast<int>(std::floor(y0 / static_cast<float>(m_height)));
    int c1 = static_cast<int>(std::floor((x0 + box.getHorizontal()) / static_cast<float>(m_width)));
    int r1 = static_cast<int>(std::floor((y0 + box.getVertical()) / static_cast<float>(m_height)));
    std::vector<CellId> ids;
    if (c0 < 0 || r0 < 0 || c1 >= m_columns || r1 >= m_rows) ids.push_back({-1, -1});
    for (int r = std::max(r0, 0); r <= std::min(r1, m_rows - 1); r++) {
      for (int c = std::max(c0, 0); c <= std::min(c1, m_columns - 1); c++) ids.push_back({c, r});
    }
    return ids;
  }

  static void removeFirst(Objects& list, const Object* p_o) {
    auto found = std::find(list.begin(), list.end(), p_o);
    if (found != list.end()) list.erase(found);
  }

  int m_columns, m_rows, m_width, m_height;
  std::map<CellId, Objects> m_cells;
};

Objects toVector(const qx::ObjectList& list) {
  Objects objects;
  for (qx::ObjectListIterator li(&list); !li.isDone(); li.next())
    objects.push_back(li.currentObject());
  return objects;
}

// One random world, changed step by step in the engine and in the model alike.
class RandomWorld {
 public:
  explicit RandomWorld(unsigned seed)
      : m_random(seed),
        m_world(qx::WorldManager::getInstance()),
        m_grid(m_world.getSceneGraph().getGrid()),
        m_model(m_grid.getColumns(), m_grid.getRows(), m_grid.getCellWidth(),
                m_grid.getCellHeight()) {}

  // Quarter-cell positions from outside the world to past its far edges (a fifth of its size
  // beyond each edge), so that boxes often meet exactly on cell borders and on each other's
  // edges.
  Vector anywhere() {
    Box boundary = m_world.getBoundary();
    int w = static_cast<int>(boundary.getHorizontal());
    int h = static_cast<int>(boundary.getVertical());
    std::uniform_int_distribution<int> x(-4 * w / 5, 4 * w + 4 * w / 5);
    std::uniform_int_distribution<int> y(-4 * h / 5, 4 * h + 4 * h / 5);
    return Vector(x(m_random) * 0.25f, y(m_random) * 0.25f);
  }

  Box anyBox() {
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> size(0, 100);
    std::uniform_int_distribution<int> negative(-8, 0);
    int k = kind(m_random);
    if (k < 4) return Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f);
    if (k == 4) return Box(Vector(0, 0), negative(m_random) * 0.25f, size(m_random) * 0.25f);
    return Box(Vector(-size(m_random) * 0.125f, -size(m_random) * 0.0625f), size(m_random) * 0.25f,
               size(m_random) * 0.125f);
  }

  bool filed(const Object* p_o) const { return p_o->isActive() && p_o->isSolid(); }

  Object* pick() {
    std::uniform_int_distribution<size_t> which(0, m_objects.size() - 1);
    return m_objects[which(m_random)];
  }

  void create() {
    auto* p_o = new Object;  // HARD and active at (1, 1)
    m_model.file(p_o, p_o->getPosition());
    m_objects.push_back(p_o);
    std::uniform_int_distribution<int> step(-4, 4);
    if (m_objects.size() % 2 == 0)
      p_o->setVelocity(Vector(step(m_random) * 0.25f, step(m_random) * 0.25f));
  }

  void place(Object* p_o) {
    Vector from = p_o->getPosition();
    Vector to = anywhere();
    p_o->setPosition(to);
    if (filed(p_o)) m_model.move(p_o, from, to);
  }

  void resize(Object* p_o) {
    Box box = anyBox();
    if (box == p_o->getBox()) return;
    bool was_filed = filed(p_o);
    if (was_filed) m_model.unfile(p_o, p_o->getPosition());
    p_o->setBox(box);
    if (was_filed) m_model.file(p_o, p_o->getPosition());
  }

  void changeSolidness(Object* p_o) {
    std::uniform_int_distribution<int> kind(0, 2);
    auto solidness = static_cast<qx::Solidness>(kind(m_random));
    bool was_filed = filed(p_o);
    if (was_filed && solidness == qx::SPECTRAL) m_model.unfile(p_o, p_o->getPosition());
    p_o->setSolidness(solidness);
    if (!was_filed && filed(p_o)) m_model.file(p_o, p_o->getPosition());
  }

  void toggleActive(Object* p_o) {
    bool was_filed = filed(p_o);
    if (was_filed) m_model.unfile(p_o, p_o->getPosition());
    p_o->setActive(!p_o->isActive());
    if (!was_filed && filed(p_o)) m_model.file(p_o, p_o->getPosition());
  }

  void remove(Object* p_o) {
    if (filed(p_o)) m_model.unfile(p_o, p_o->getPosition());
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), p_o));
    delete p_o;
  }

  // A move with collisions, to a place half a step to a few cells away.
  void moveWithCollisions(Object* p_o) {
    if (!p_o->isActive()) return;
    std::uniform_int_distribution<int> step(-12, 12);
    Vector from = p_o->getPosition();
    Vector to(from.getX() + step(m_random) * 0.25f, from.getY() + step(m_random) * 0.25f);
    m_world.moveObject(p_o, to);
    if (filed(p_o) && !(p_o->getPosition() == from)) m_model.move(p_o, from, p_o->getPosition());
  }

  // A whole update: the model replays the moves that happened, in the order the world made
  // them (the order of the active objects).
  void update() {
    Objects movers = toVector(m_world.getAllObjects());
    std::vector<Vector> before;
    for (Object* p_o : movers) before.push_back(p_o->getPosition());
    m_world.update();
    for (size_t i = 0; i < movers.size(); i++) {
      if (filed(movers[i]) && !(movers[i]->getPosition() == before[i]))
        m_model.move(movers[i], before[i], movers[i]->getPosition());
    }
  }

  void step() {
    std::uniform_int_distribution<int> operation(0, 99);
    int op = operation(m_random);
    if (m_objects.size() < 8 || op < 12) return create();
    Object* p_o = pick();
    if (op < 40) return place(p_o);
    if (op < 50) return resize(p_o);
    if (op < 58) return changeSolidness(p_o);
    if (op < 64) return toggleActive(p_o);
    if (op < 68) return remove(p_o);
    if (op < 97) return moveWithCollisions(p_o);
    update();
  }

  // Every cell as the model has it; stops at the first difference.
  ::testing::AssertionResult cellsAgree() const {
    for (int r = -1; r < m_grid.getRows(); r++) {
      for (int c = r < 0 ? -1 : 0; c < (r < 0 ? 0 : m_grid.getColumns()); c++) {
        if (toVector(m_grid.cell(c, r)) != m_model.cell({c, r}))
          return ::testing::AssertionFailure() << "cell (" << c << "," << r << ") differs";
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Collisions and the first HARD one for a few objects at random places.
  ::testing::AssertionResult queriesAgree() {
    for (int i = 0; i < 4; i++) {
      Object* p_o = pick();
      Vector where = i == 0 ? p_o->getPosition() : anywhere();
      Objects want = m_model.collisions(p_o, where);
      if (toVector(m_world.getCollisions(p_o, where)) != want)
        return ::testing::AssertionFailure() << "collisions of object " << p_o->getId() << " at "
                                             << where.toString() << " differ";
      auto hard = std::find_if(want.begin(), want.end(),
                               [](Object* p) { return p->getSolidness() == qx::HARD; });
      if (m_world.firstHardCollision(p_o, where) != (hard == want.end() ? nullptr : *hard))
        return ::testing::AssertionFailure() << "first HARD collision of object " << p_o->getId()
                                             << " at " << where.toString() << " differs";
    }
    return ::testing::AssertionSuccess();
  }

  size_t size() const { return m_objects.size(); }

 private:
  std::mt19937 m_random;
  qx::WorldManager& m_world;
  const qx::Grid& m_grid;
  ReferenceGrid m_model;
  Objects m_objects;
};

}  // namespace

TEST(GridReference, RandomWorldsKeepTheModelsCellsAndCollisions) {
  qxtest::LogCapture capture;
  for (unsigned seed = 1; seed <= 12; seed++) {
    qxtest::startWorld(100, 60);  // 5 by 8 cells of 20 by 8, and the out-of-bounds list
    RandomWorld world(seed);
    for (int step = 0; step < 1500; step++) {
      world.step();
      ASSERT_TRUE(world.cellsAgree()) << "seed " << seed << ", step " << step;
      ASSERT_TRUE(world.queriesAgree()) << "seed " << seed << ", step " << step;
    }
    EXPECT_GT(world.size(), 40u) << "the world should have grown crowded";
    qx::WorldManager::getInstance().shutDown();
  }
  // No removal missed an object, so nothing was reported.
  EXPECT_EQ(capture.lines(), std::vector<std::string>());
}

// Many objects drifting through few cells make cells fill, move within the grid's store and
// the store be laid out afresh; the cells must come through unchanged.
TEST(GridReference, CrowdedCellsThatGrowAndShrinkKeepTheirOrder) {
  qxtest::startWorld(40, 16);  // 2 by 2 cells
  RandomWorld world(99);
  for (int i = 0; i < 300; i++) world.create();
  for (int round = 0; round < 40; round++) {
    for (int i = 0; i < 50; i++) world.place(world.pick());
    world.update();
    ASSERT_TRUE(world.cellsAgree()) << "round " << round;
    ASSERT_TRUE(world.queriesAgree()) << "round " << round;
  }
  qx::WorldManager::getInstance().shutDown();
}
