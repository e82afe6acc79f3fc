#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/events/EventPath.h"
#include "engine/world/Path.h"
#include "engine/world/PathFind.h"
#include "engine/world/PathManager.h"
#include "engine/world/WorldManager.h"
#include "engine/world/geometry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Probe.h"
#include "tests/support/world.h"
#include "tests/world/ReferencePathFind.h"

using qx::Box;
using qx::PathManager;
using qx::Vector;
using qx::WorldManager;
using qxtest::LogCapture;
using qxtest::Probe;
using qxtest::ReferencePathFind;

namespace {

const char* const NO_GRAPH = "PathFind::cycleOnce(): node graph not allocated.  Cannot find path.";

// Keeps the base handling of path results (Probe does not) and records what arrived.
class Seeker : public qx::Object {
 public:
  explicit Seeker(Vector where, Box box = Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f)) {
    setType("Seeker");
    setBox(box);
    setPosition(where);
  }
  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() != qx::PATH_EVENT) {
      others.push_back(p_e->getType());
      return 0;
    }
    auto p_path = static_cast<const qx::EventPath*>(p_e);
    statuses.push_back(p_path->getStatus());
    results.push_back(p_path->getPath());
    if (on_result) on_result();
    return qx::Object::eventHandler(p_e);
  }
  std::vector<int> statuses;
  std::vector<qx::Path> results;
  std::vector<std::string> others;
  std::function<void()> on_result;
};

// Objects made by a test, deleted at its end (latest first) while the world still runs.
class Scene {
 public:
  ~Scene() { clear(); }
  void clear() {
    while (!m_objects.empty()) m_objects.pop_back();
  }
  template <typename T>
  T* add(std::unique_ptr<T> p_o) {
    T* raw = p_o.get();
    m_objects.push_back(std::move(p_o));
    return raw;
  }
  // A HARD block covering the cells [x, x + w) by [y, y + h).
  Probe* wall(int x, int y, int w = 1, int h = 1) {
    Probe* p = add(std::make_unique<Probe>("wall", cell(x, y)));
    p->setBox(Box(Vector(-0.5f, -0.5f), w - 0.01f, h - 0.01f));
    return p;
  }
  static Vector cell(int x, int y) { return Vector(static_cast<float>(x), static_cast<float>(y)); }

 private:
  std::vector<std::unique_ptr<qx::Object>> m_objects;
};

struct Outcome {
  std::vector<int> returns;  // every cycleOnce result up to the first that is not 1
  qx::Path path;
  int expanded = 0;
};

template <typename Search>
Outcome runToEnd(Search& search, int cap = 1000000) {
  Outcome out;
  for (int i = 0; i < cap; i++) {
    int status = search.cycleOnce();
    out.returns.push_back(status);
    if (status != 1) break;
  }
  out.path = search.getPath();
  out.expanded = search.getExpanded();
  return out;
}

std::vector<std::pair<int, int>> cells(const qx::Path& path) {
  std::vector<std::pair<int, int>> out;
  for (const Vector& v : path.getWaypoints())
    out.emplace_back(static_cast<int>(v.getX()), static_cast<int>(v.getY()));
  return out;
}

std::vector<int> searching(int ones, int last) {
  std::vector<int> r(ones, 1);
  r.push_back(last);
  return r;
}

// Runs cycles with a generous budget until the seeker has one more result (or `passes` run out).
void cycleUntilResult(Seeker& seeker, int passes = 1000) {
  size_t had = seeker.statuses.size();
  for (int i = 0; i < passes && seeker.statuses.size() == had; i++)
    PathManager::getInstance().cycle(50);
}

// Points the configuration at a headless set-up for tests that start the game manager.
class HeadlessConfig {
 public:
  HeadlessConfig() {
    setenv("QUORVEX_CONFIG", m_dir.write("qx-config.txt", "headless:true,\n").c_str(), 1);
  }
  ~HeadlessConfig() { unsetenv("QUORVEX_CONFIG"); }

 private:
  qxtest::TempDir m_dir;
};

}  // namespace

TEST(Path, EmptyPathAndCursor) {
  qx::Path empty;
  EXPECT_TRUE(empty.isDone());
  EXPECT_EQ(empty.current(), Vector(0, 0));

  qx::Path two({Vector(1, 2), Vector(3, 4)});
  EXPECT_EQ(two.toString(), "(1,2)|(3,4)|");
  EXPECT_EQ(two.current(), Vector(1, 2));
  two.next();
  two.next();
  two.next();  // never past the end
  EXPECT_EQ(two.getCursor(), 2);
  EXPECT_TRUE(two.isDone());
  EXPECT_EQ(two.current(), Vector(0, 0));
}

TEST(PathFind, StraightLineExpandsOneNodePerCall) {
  qxtest::startWorld(10, 5);
  // Start and goal are truncated to whole cells.
  for (auto [from, to] :
       {std::pair{Vector(1, 1), Vector(4, 1)}, std::pair{Vector(1.7f, 1.2f), Vector(4.9f, 1.5f)}}) {
    Seeker mover(from);
    qx::PathFind search(&mover, to);
    EXPECT_EQ(search.getPath().getCount(), 0);
    ReferencePathFind reference(&mover, to);
    for (Outcome out : {runToEnd(search), runToEnd(reference)}) {
      EXPECT_EQ(out.returns, (std::vector<int>{1, 1, 1, 2}));
      EXPECT_EQ(out.path.toString(), "(1,1)|(2,1)|(3,1)|(4,1)|");
      EXPECT_EQ(out.path.getCursor(), 0);
    }
  }
}

TEST(PathFind, WallAcrossTheWorldEndsWithNoPathOnceEveryReachableNodeIsClosed) {
  qxtest::startWorld(8, 5);
  Scene scene;
  scene.wall(3, 0, 1, 5);
  Seeker mover(Vector(1, 1));
  qx::PathFind search(&mover, Vector(5, 1));
  ReferencePathFind reference(&mover, Vector(5, 1));
  // Columns 0 to 2 of five rows: fifteen nodes, the last expansion leaves nothing open.
  for (Outcome out : {runToEnd(search), runToEnd(reference)}) {
    EXPECT_EQ(out.returns, searching(14, 0));
    EXPECT_EQ(out.expanded, 15);
    EXPECT_EQ(out.path.getCount(), 0);
  }
  EXPECT_EQ(search.cycleOnce(), 0);  // and so on: the start again, all around it closed
}

namespace {

struct DiagonalCase {
  const char* name;
  std::vector<std::pair<int, int>> blocked;
  std::pair<int, int> start;
  std::pair<int, int> goal;
  int waypoints;  // 0: no path
};

void PrintTo(const DiagonalCase& c, std::ostream* out) {
  *out << c.name;
}

class PathDiagonals : public testing::TestWithParam<DiagonalCase> {};

std::vector<std::pair<int, int>> diagonalLine(int skip) {
  std::vector<std::pair<int, int>> line;
  for (int i = 0; i < 6; i++)
    if (i != skip) line.emplace_back(i, i);
  return line;
}

}  // namespace

TEST_P(PathDiagonals, NeverSqueezeBetweenTwoBlockedCellsButPassOneBlockedCorner) {
  const DiagonalCase& c = GetParam();
  qxtest::startWorld(6, 6);
  Scene scene;
  std::set<std::pair<int, int>> blocked(c.blocked.begin(), c.blocked.end());
  for (auto [x, y] : c.blocked) scene.wall(x, y);
  Seeker mover(Scene::cell(c.start.first, c.start.second));
  qx::PathFind search(&mover, Scene::cell(c.goal.first, c.goal.second));
  Outcome out = runToEnd(search);
  ASSERT_EQ(out.returns.back(), c.waypoints ? 2 : 0);
  std::vector<std::pair<int, int>> route = cells(out.path);
  ASSERT_EQ(static_cast<int>(route.size()), c.waypoints);
  if (route.empty()) return;
  EXPECT_EQ(route.front(), c.start);
  EXPECT_EQ(route.back(), c.goal);
  for (size_t i = 0; i + 1 < route.size(); i++) {
    auto [x0, y0] = route[i];
    auto [x1, y1] = route[i + 1];
    EXPECT_LE(std::abs(x1 - x0), 1);
    EXPECT_LE(std::abs(y1 - y0), 1);
    EXPECT_FALSE(blocked.count(route[i + 1]));
    bool squeeze = blocked.count({x1, y0}) && blocked.count({x0, y1});
    EXPECT_FALSE(squeeze) << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Path, PathDiagonals,
    testing::Values(
        // The two corners both blocked: around, three diagonals each past one blocked corner.
        DiagonalCase{"TwoCornersGoAround", {{2, 1}, {1, 2}}, {1, 1}, {2, 2}, 4},
        DiagonalCase{"OneCornerStepsStraightThrough", {{2, 1}}, {1, 1}, {2, 2}, 2},
        // A line of cells touching at their corners is a closed wall...
        DiagonalCase{"DiagonalLineIsAWall", diagonalLine(-1), {4, 1}, {1, 4}, 0},
        // ...until one cell is missing: then the step beside the gap passes one blocked corner.
        DiagonalCase{"DiagonalLineWithAGap", diagonalLine(3), {4, 1}, {1, 4}, 4}),
    [](const testing::TestParamInfo<DiagonalCase>& info) { return std::string(info.param.name); });

TEST(PathFind, GoalInsideAHardObjectIsReachableOnlyIfItsBoxHoldsTheGoal) {
  struct Case {
    float corner_x;  // the block's left edge, relative to the goal's x
    int status;
  };
  for (Case c : {Case{-0.8f, 2}, Case{0.2f, 0}}) {
    qxtest::startWorld(10, 4);
    Scene scene;
    // Overlaps the object standing on the goal either way; holds the goal point only in the first.
    Probe* block = scene.wall(6, 1);
    block->setBox(Box(Vector(c.corner_x, -1), 2, 2));
    Seeker mover(Vector(1, 1));
    qx::PathFind search(&mover, Vector(6, 1));
    Outcome out = runToEnd(search);
    EXPECT_EQ(out.returns.back(), c.status) << c.corner_x;
    if (c.status == 2) {
      EXPECT_EQ(out.path.toString(), "(1,1)|(2,1)|(3,1)|(4,1)|(5,1)|(6,1)|");
    } else {
      EXPECT_EQ(out.path.getCount(), 0);
    }
    scene.clear();
  }
}

TEST(PathFind, TargetEndsTheSearchWhereTheBoxesFirstTouch) {
  qxtest::startWorld(20, 10);
  Scene scene;
  Probe* target = scene.add(std::make_unique<Probe>("target", Vector(10, 5)));
  target->setBox(Box(Vector(-1.5f, -1.5f), 3, 3));  // x from 8.5 to 11.5
  Seeker mover(Vector(1, 5));
  qx::PathFind search(&mover, target->getPosition(), target);
  Outcome out = runToEnd(search);
  EXPECT_EQ(out.returns, searching(8, 2));
  EXPECT_EQ(search.getGoalX(), 9);
  EXPECT_EQ(search.getGoalY(), 5);
  EXPECT_EQ(out.path.toString(), "(1,5)|(2,5)|(3,5)|(4,5)|(5,5)|(6,5)|(7,5)|(8,5)|(9,5)|");
}

namespace {

// A search that has no node graph says so, reports 0 at once, and its object gets status 0
// with an empty path through the manager.
void searchWithoutGraph(float world_side, Vector start) {
  LogCapture capture;
  qxtest::startWorld(world_side, world_side);
  Seeker mover(start);
  qx::PathFind search(&mover, Vector(3, 3));
  EXPECT_EQ(search.cycleOnce(), 0);
  EXPECT_EQ(search.getPath().getCount(), 0);
  EXPECT_EQ(capture.count(NO_GRAPH), 1);

  ASSERT_EQ(PathManager::getInstance().startUp(), 0);
  ASSERT_EQ(mover.findPath(Vector(3, 3)), 0);
  PathManager::getInstance().cycle(50);
  EXPECT_EQ(mover.statuses, std::vector<int>{0});
  EXPECT_EQ(mover.results.at(0).getCount(), 0);
  EXPECT_EQ(mover.getPathFind(), nullptr);
  EXPECT_EQ(capture.count(NO_GRAPH), 2);
}

}  // namespace

TEST(PathFind, WorldOfNoSizeHasNoNodeGraph) {
  searchWithoutGraph(0, Vector(1, 1));
}

TEST(PathFind, StartOutsideTheWorldHasNoNodeGraph) {
  searchWithoutGraph(10, Vector(-3, 2));
}

// The heap of open nodes against the plain lists of the reference, on many random worlds:
// blocks of many sizes, off-cell positions, wide and small movers, and targets.
TEST(PathFind, AgreesWithTheReferenceStepForStepOnRandomWorlds) {
  qxtest::startWorld(40, 30);
  Scene scene;
  int found = 0;
  int none = 0;
  for (unsigned seed = 1; seed <= 200; seed++) {
    std::mt19937 random(seed);
    auto uniform = [&](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    auto real = [&](float lo, float hi) {
      return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    int w = uniform(2, 40);
    int h = uniform(2, 30);
    scene.clear();
    WorldManager::getInstance().setBoundary(
        Box(Vector(0, 0), static_cast<float>(w), static_cast<float>(h)));

    int blocks = uniform(0, w * h / 6);
    for (int i = 0; i < blocks; i++) {
      Probe* p = scene.wall(uniform(0, w - 1), uniform(0, h - 1));
      if (uniform(0, 2) == 0) p->setPosition(Vector(real(0, w), real(0, h)));
      float bw = uniform(0, 1) ? 0.99f : real(0.2f, 4.0f);
      float bh = uniform(0, 1) ? 0.99f : real(0.2f, 3.0f);
      p->setBox(Box(Vector(-bw / 2, -bh / 2), bw, bh));
      if (uniform(0, 9) == 0) p->setSolidness(qx::SOFT);  // never blocks
    }
    Box mover_box(Vector(-0.5f, -0.5f), 0.99f, 0.99f);
    if (seed % 5 == 1) mover_box = Box(Vector(-1, -0.5f), 1.99f, 0.99f);
    if (seed % 5 == 2) mover_box = Box(Vector(-0.2f, -0.2f), 0.4f, 0.4f);
    Seeker* mover = scene.add(std::make_unique<Seeker>(Vector(real(0, w), real(0, h)), mover_box));
    Vector goal(real(0, w), real(0, h));
    qx::Object* target = nullptr;
    if (seed % 4 == 0) {
      Probe* t =
          scene.add(std::make_unique<Probe>("target", goal, uniform(0, 1) ? qx::HARD : qx::SOFT));
      float side = real(0.5f, 4.0f);
      t->setBox(Box(Vector(-side / 2, -side / 2), side, side));
      target = t;
    }

    qx::PathFind heap(mover, goal, target);
    ReferencePathFind reference(mover, goal, target);
    Outcome a = runToEnd(heap, 4 * w * h + 10);
    Outcome b = runToEnd(reference, 4 * w * h + 10);
    std::ostringstream where;
    where << "seed " << seed << ", world " << w << "x" << h << ", blocks " << blocks;
    ASSERT_EQ(a.returns, b.returns) << where.str();
    ASSERT_EQ(a.path.toString(), b.path.toString()) << where.str();
    ASSERT_EQ(a.expanded, b.expanded) << where.str();
    ASSERT_EQ(heap.getGoalX(), reference.getGoalX()) << where.str();
    ASSERT_EQ(heap.getGoalY(), reference.getGoalY()) << where.str();
    (a.returns.back() == 2 ? found : none)++;
  }
  // The worlds must have exercised both outcomes to mean anything.
  EXPECT_GE(found, 50);
  EXPECT_GE(none, 20);
}

// The search remembers which cells are blocked, but only while nothing HARD changes: walls that
// move, appear, vanish or change solidness between steps, and a mover whose box changes, give
// the same steps as a search that asks the world afresh every time.
TEST(PathFind, AgreesWithTheReferenceWhileTheWorldChangesBetweenSteps) {
  qxtest::startWorld(30, 20);
  Scene scene;
  for (unsigned seed = 1; seed <= 60; seed++) {
    std::mt19937 random(seed);
    auto uniform = [&](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    scene.clear();
    std::vector<Probe*> walls;
    for (int i = 0; i < 40; i++) walls.push_back(scene.wall(uniform(0, 29), uniform(0, 19), 2, 2));
    Seeker* mover = scene.add(std::make_unique<Seeker>(Vector(1, 1)));
    Vector goal(28, 18);
    qx::PathFind heap(mover, goal);
    ReferencePathFind reference(mover, goal);
    std::vector<int> a;
    std::vector<int> b;
    for (int step = 0; step < 2000; step++) {
      a.push_back(heap.cycleOnce());
      b.push_back(reference.cycleOnce());
      if (a.back() != 1 || b.back() != 1) break;
      if (step % 7 != 3) continue;
      Probe* p = walls[uniform(0, 39)];
      switch (uniform(0, 4)) {
        case 0:
          p->setPosition(
              Vector(static_cast<float>(uniform(0, 29)), static_cast<float>(uniform(0, 19))));
          break;
        case 1:
          p->setSolidness(p->getSolidness() == qx::HARD ? qx::SOFT : qx::HARD);
          break;
        case 2:
          p->setActive(!p->isActive());
          break;
        case 3:
          p->setBox(Box(Vector(-0.5f, -0.5f), 3.99f, 0.99f));
          break;
        default:
          mover->setBox(uniform(0, 1) ? Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f)
                                      : Box(Vector(-0.2f, -0.2f), 0.4f, 0.4f));
      }
    }
    ASSERT_EQ(a, b) << "seed " << seed;
    ASSERT_EQ(heap.getPath().toString(), reference.getPath().toString()) << "seed " << seed;
  }
}

TEST(PathManager, StartUpTwiceWarnsAndListKeeping) {
  LogCapture capture;
  qxtest::startWorld(10, 10);
  PathManager& paths = PathManager::getInstance();
  ASSERT_EQ(paths.startUp(), 0);
  EXPECT_EQ(paths.startUp(), -1);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                 "PathManager::startup(): Warning! PathManager already started."});

  Seeker mover(Vector(1, 1));
  qx::PathFind listed(&mover, Vector(5, 5));
  qx::PathFind unlisted(&mover, Vector(5, 5));
  EXPECT_EQ(paths.removePathFind(nullptr), -1);
  EXPECT_EQ(paths.removePathFind(&unlisted), -1);
  EXPECT_EQ(paths.addPathFind(&listed), 0);
  EXPECT_EQ(paths.addPathFind(&listed), 0);
  EXPECT_EQ(paths.getSearchCount(), 1);
  EXPECT_EQ(paths.removePathFind(&unlisted), -1);
  EXPECT_EQ(paths.removePathFind(&listed), 0);
  EXPECT_EQ(paths.getSearchCount(), 0);
  EXPECT_EQ(paths.removePathFind(&listed), -1);
}

TEST(PathManager, WithoutAGameManagerTheLeastBudgetIsOneMillisecondAndCycleZeroAdvances) {
  qxtest::startWorld(200, 200);
  Scene scene;
  PathManager& paths = PathManager::getInstance();
  ASSERT_EQ(paths.startUp(), 0);
  EXPECT_EQ(paths.getMinimumBudget(), 1);
  scene.wall(100, 0, 1, 200);  // the goal lies beyond: the search has 20,000 nodes to close
  Seeker mover(Vector(1, 1));
  ASSERT_EQ(mover.findPath(Vector(150, 1)), 0);
  paths.cycle(0);
  ASSERT_NE(mover.getPathFind(), nullptr);
  EXPECT_GT(mover.getPathFind()->getExpanded(), 0);
}

namespace {

// Starts the game manager headless (frame time 33 ms), with the log at `level`, and a seeker
// whose search ends at once and whose handler holds the cycle until the clock has moved on
// by more than the budget.
void overrunOnce(int level, const LogCapture& capture) {
  qx::GameManager& game = qx::GameManager::getInstance();
  ASSERT_EQ(game.startUp(), 0);
  ASSERT_EQ(game.getFrameTime(), 33);
  qx::LogManager::getInstance().setLogLevel(level);
  PathManager& paths = PathManager::getInstance();
  EXPECT_EQ(paths.getMinimumBudget(), 3);
  // Made with new: the game manager's shut-down deletes what is left in the world.
  auto& mover = *new Seeker(Vector(1, 1));
  mover.on_result = [] {
    qx::Clock clock;
    while (clock.split() < 5000) {
    }
  };
  // Listed after it: the second moves into its place when it is released and waits for the
  // next walk; the walk, over its budget, stops before the third.
  auto& second = *new Seeker(Vector(10, 10));
  auto& third = *new Seeker(Vector(10, 12));
  ASSERT_EQ(mover.findPath(Vector(1, 1)), 0);
  ASSERT_EQ(second.findPath(Vector(70, 20)), 0);
  ASSERT_EQ(third.findPath(Vector(70, 20)), 0);
  paths.cycle(0);
  EXPECT_EQ(mover.statuses, std::vector<int>{2});
  EXPECT_EQ(second.getPathFind()->getExpanded(), 0);
  EXPECT_EQ(third.getPathFind()->getExpanded(), 0);
  EXPECT_EQ(capture.count("PathManager::cycle(): cycle time 3 exceeded."), level >= 5 ? 1 : 0);
  delete &second;
  delete &third;

  // A search that ends well within its budget writes nothing about time.
  mover.on_result = nullptr;
  ASSERT_EQ(mover.findPath(Vector(3, 1)), 0);
  paths.cycle(1000);
  EXPECT_EQ(mover.statuses, (std::vector<int>{2, 2}));
  int overruns = 0;
  for (const std::string& line : capture.lines())
    overruns += line.rfind("PathManager::cycle(): cycle time", 0) == 0;
  EXPECT_EQ(overruns, level >= 5 ? 1 : 0);
  game.shutDown();
}

}  // namespace

TEST(PathManager, CycleZeroRunsForATenthOfTheFrameAndAnOverrunIsLoggedAtLevelFive) {
  HeadlessConfig config;
  LogCapture capture(false);
  overrunOnce(5, capture);
}

TEST(PathManager, AnOverrunIsNotLoggedBelowLevelFive) {
  HeadlessConfig config;
  LogCapture capture(false);
  overrunOnce(4, capture);
}

TEST(PathManager, AHugeSearchStopsAtTheBudgetAndSearchesTakeTurns) {
  qxtest::startWorld(200, 200);
  Scene scene;
  PathManager& paths = PathManager::getInstance();
  ASSERT_EQ(paths.startUp(), 0);
  // The goal is walled in: every search must close all 40,000 - 9 nodes before it ends.
  for (auto [x, y] : {std::pair{149, 149},
                      {150, 149},
                      {151, 149},
                      {149, 150},
                      {151, 150},
                      {149, 151},
                      {150, 151},
                      {151, 151}})
    scene.wall(x, y);
  std::vector<Seeker*> movers;
  for (int i = 0; i < 20; i++) {
    movers.push_back(scene.add(std::make_unique<Seeker>(Vector(1.0f + 5 * i, 1))));
    ASSERT_EQ(movers.back()->findPath(Vector(150, 150)), 0);
  }
  std::vector<int> before(movers.size(), 0);
  for (int round = 0; round < 3; round++) {
    paths.cycle(5);
    ASSERT_EQ(paths.getSearchCount(), 20);
    std::vector<int> expanded;
    std::vector<int> gained;
    for (size_t i = 0; i < movers.size(); i++) {
      EXPECT_TRUE(movers[i]->statuses.empty());
      expanded.push_back(movers[i]->getPathFind()->getExpanded());
      gained.push_back(expanded[i] - before[i]);
    }
    // Turn by turn from the first: only the last walk of a cycle is cut short, which leaves
    // the searches before the cut one node ahead of those after it.
    EXPECT_GT(gained.front(), 0);
    for (size_t i = 0; i + 1 < gained.size(); i++) EXPECT_LE(gained[i + 1], gained[i]);
    EXPECT_LE(gained.front() - gained.back(), 1);
    EXPECT_LT(expanded.front(), 40000 - 9);
    before = expanded;
  }
}

// Budgeted in nodes, the searches advance as far in a cycle given no time as in one given a
// second, the same on any machine: three searches share 150 nodes a cycle, fifty each, and the
// short one ends in the cycle its nodes say.
TEST(PathManager, ANodeBudgetSearchesAsManyNodesWhateverTheTime) {
  qxtest::startWorld(200, 200);
  Scene scene;
  PathManager& paths = PathManager::getInstance();
  ASSERT_EQ(paths.startUp(), 0);
  scene.wall(100, 0, 1, 200);
  Seeker near(Vector(50, 1));
  Seeker far(Vector(1, 3));
  Seeker farther(Vector(1, 5));
  ASSERT_EQ(near.findPath(Vector(50, 131)), 0);  // a straight way down: a node a cell
  ASSERT_EQ(far.findPath(Vector(150, 3)), 0);
  ASSERT_EQ(farther.findPath(Vector(150, 5)), 0);
  paths.setNodeBudget(150);
  EXPECT_EQ(paths.getNodeBudget(), 150);
  paths.cycle(0);
  EXPECT_EQ(far.getPathFind()->getExpanded(), 50);
  paths.cycle(1000);
  EXPECT_EQ(far.getPathFind()->getExpanded(), 100);
  EXPECT_EQ(farther.getPathFind()->getExpanded(), 100);
  EXPECT_TRUE(near.statuses.empty());
  paths.cycle(0);  // the straight way's last node comes in this cycle
  EXPECT_EQ(near.statuses, std::vector<int>{qx::PATH_FOUND});
  // Back on the time budget, a cycle of no time still takes its least budget's worth.
  paths.setNodeBudget(0);
  const int before = far.getPathFind()->getExpanded();
  paths.cycle(0);
  EXPECT_GT(far.getPathFind()->getExpanded() - before, 0);
}

TEST(PathManager, ObjectsDeletedWhileTheirSearchIsListed) {
  qxtest::startWorld(200, 200);
  Scene scene;
  PathManager& paths = PathManager::getInstance();
  ASSERT_EQ(paths.startUp(), 0);
  scene.wall(100, 0, 1, 200);
  // A short search first, then two long ones; the first one's handler deletes the second.
  auto* quick = new Seeker(Vector(1, 1));
  auto* doomed = new Seeker(Vector(1, 5));
  auto* slow = new Seeker(Vector(1, 9));
  auto* dropped = new Seeker(Vector(1, 13));
  quick->on_result = [&] {
    delete doomed;
    doomed = nullptr;
  };
  ASSERT_EQ(quick->findPath(Vector(3, 1)), 0);
  ASSERT_EQ(doomed->findPath(Vector(150, 5)), 0);
  ASSERT_EQ(slow->findPath(Vector(150, 9)), 0);
  ASSERT_EQ(dropped->findPath(Vector(150, 13)), 0);
  ASSERT_EQ(paths.getSearchCount(), 4);

  // Deleted between frames.
  delete dropped;
  EXPECT_EQ(paths.getSearchCount(), 3);

  for (int i = 0; i < 5 && quick->statuses.empty(); i++) paths.cycle(0);
  ASSERT_EQ(quick->statuses, std::vector<int>{2});
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(paths.getSearchCount(), 1);
  int progress = slow->getPathFind()->getExpanded();
  paths.cycle(0);
  EXPECT_GT(slow->getPathFind()->getExpanded(), progress);
  delete slow;
  EXPECT_EQ(paths.getSearchCount(), 0);
  paths.cycle(0);
  delete quick;
}

TEST(PathObject, DefaultHandlerTakesThePathAndReleasesTheSearch) {
  LogCapture capture;
  qxtest::startWorld(20, 10);
  Scene scene;
  Seeker mover(Vector(1, 1));
  EXPECT_EQ(mover.findPath(Vector(5, 1)), -1);  // no path manager yet
  EXPECT_EQ(mover.getPathFind(), nullptr);
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{
                "Object::findPath(): Error! Path manager not started; no search for Object 1."});

  PathManager& paths = PathManager::getInstance();
  ASSERT_EQ(paths.startUp(), 0);
  ASSERT_EQ(mover.findPath(Vector(9, 9)), 0);
  ASSERT_EQ(mover.findPath(Vector(5, 1)), 0);  // replaces the first
  EXPECT_EQ(paths.getSearchCount(), 1);
  cycleUntilResult(mover);
  ASSERT_EQ(mover.statuses, std::vector<int>{2});
  EXPECT_EQ(mover.getPathFind(), nullptr);
  EXPECT_EQ(paths.getSearchCount(), 0);
  EXPECT_TRUE(mover.getFollowPath());
  EXPECT_EQ(mover.getPath().toString(), "(1,1)|(2,1)|(3,1)|(4,1)|(5,1)|");

  // No path: nothing to follow, and the search is gone all the same.
  Seeker boxed_in(Vector(15, 5));
  for (int x = 14; x <= 16; x++)
    for (int y = 4; y <= 6; y++)
      if (x != 15 || y != 5) scene.wall(x, y);
  ASSERT_EQ(boxed_in.findPath(Vector(1, 8)), 0);
  cycleUntilResult(boxed_in);
  ASSERT_EQ(boxed_in.statuses, std::vector<int>{0});
  EXPECT_EQ(boxed_in.results.at(0).getCount(), 0);
  EXPECT_EQ(boxed_in.getPathFind(), nullptr);
  EXPECT_FALSE(boxed_in.getFollowPath());
  EXPECT_EQ(boxed_in.getPath().getCount(), 0);

  // Towards another object (x from 17 to 18.99): the search ends where the boxes touch. The
  // mover has not moved yet.
  Probe* target = scene.add(std::make_unique<Probe>("target", Vector(18, 1)));
  target->setBox(Box(Vector(-1, -0.5f), 1.99f, 0.99f));
  ASSERT_EQ(mover.findPath(target), 0);
  cycleUntilResult(mover);
  ASSERT_EQ(mover.statuses, (std::vector<int>{2, 2}));
  EXPECT_EQ(mover.getPath().getCount(), 17);
  EXPECT_EQ(mover.getPath().toString().substr(0, 12), "(1,1)|(2,1)|");
  EXPECT_EQ(mover.getPath().getWaypoints().back(), Vector(17, 1));
}

TEST(PathObject, FollowsAFoundPathAroundAWallFrameByFrame) {
  qxtest::startWorld(30, 12);
  Scene scene;
  WorldManager& world = WorldManager::getInstance();
  ASSERT_EQ(PathManager::getInstance().startUp(), 0);
  scene.wall(10, 0, 2, 9);  // open only at the bottom (rows 9 to 11)
  scene.wall(18, 3, 1, 9);  // open only at the top (rows 0 to 2)
  // Paths may pass a blocked corner diagonally. Half way through such a step a box of a whole
  // cell overlaps the corner cell, and a HARD mover would stop there; one of 0.4 cells clears it.
  Seeker mover(Vector(3, 2), Box(Vector(-0.2f, -0.2f), 0.4f, 0.4f));
  mover.setSpeed(1);
  ASSERT_EQ(mover.findPath(Vector(25, 8)), 0);
  cycleUntilResult(mover);
  ASSERT_EQ(mover.statuses, std::vector<int>{2});
  std::vector<Vector> route = mover.getPath().getWaypoints();
  ASSERT_TRUE(mover.getFollowPath());

  bool under_first = false;
  bool over_second = false;
  int frames = 0;
  while (mover.getFollowPath() && frames < 500) {
    world.update();
    frames++;
    Vector at = mover.getPosition();
    if (at.getX() >= 10 && at.getX() <= 11) under_first |= at.getY() >= 9;
    if (at.getX() == 18) over_second |= at.getY() <= 2;
    qx::ObjectList touching = world.getCollisions(&mover, at);
    for (qx::ObjectListIterator li(&touching); !li.isDone(); li.next())
      ADD_FAILURE() << "touches a wall at " << at.toString() << " in frame " << frames;
  }
  EXPECT_FALSE(mover.getFollowPath());
  EXPECT_EQ(mover.getPosition(), Vector(25, 8)) << mover.getPosition().toString();
  EXPECT_EQ(mover.getVelocity(), Vector(0, 0));
  EXPECT_TRUE(mover.others.empty()) << mover.others.front();
  EXPECT_TRUE(under_first);
  EXPECT_TRUE(over_second);
  // About one frame per cell of the route.
  EXPECT_GE(frames, static_cast<int>(route.size()) - 1);
  EXPECT_LE(frames, 2 * static_cast<int>(route.size()));
}
