/*
 * Drives the scene graph through the setters of real objects and checks which of its sets each
 * object ends up in. One helper turns those sets into a short text, so a table of steps can be
 * compared as strings, while the other tests look at list order, log lines and return codes
 * directly. Each test calls startWorld() first, because the world and game managers it goes
 * through are singletons shared by them all.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/world.h"

using qx::Object;
using qx::ObjectList;
using qx::Vector;
using qxtest::LogCapture;

namespace {

// Compares by pointer, so two objects with equal attributes stay distinct. A duplicate entry fails
// the expectation and also yields false, so it shows up as a missing word in the caller's text as
// well.
bool holds(const ObjectList& list, const Object* p_o) {
  int n = 0;
  for (qx::ObjectListIterator li(&list); !li.isDone(); li.next()) n += li.currentObject() == p_o;
  EXPECT_LE(n, 1) << "an object is in a set at most once";
  return n == 1;
}

// Which of the scene graph's sets hold an object, as a short text: active or inactive, then
// "solid", "grid", "alt<N>" and "type:<T>" where they apply.
std::string membership(const Object* p_o) {
  qx::SceneGraph& sg = qx::WorldManager::getInstance().getSceneGraph();
  std::string text;
  // The two activity checks are independent: an object wrongly in both lists reads "active
  // inactive", and one in neither leaves the text without a leading word, so either mistake breaks
  // the comparison.
  if (holds(sg.activeObjects(), p_o)) text += "active";
  if (holds(sg.inactiveObjects(), p_o)) text += text.empty() ? "inactive" : " inactive";
  if (holds(sg.solidObjects(), p_o)) text += " solid";
  bool in_grid = false;
  const qx::Grid& grid = sg.getGrid();
  // Row -1 has the single column -1, so cell (-1,-1) is looked at once before the regular cells
  // from (0,0) on. The search stops at the first hit; the text says that some cell holds the
  // object, not which one.
  for (int r = -1; r < grid.getRows() && !in_grid; r++) {
    for (int c = (r < 0 ? -1 : 0); c < (r < 0 ? 0 : grid.getColumns()) && !in_grid; c++) {
      in_grid = holds(grid.cell(c, r), p_o);
    }
  }
  if (in_grid) text += " grid";
  // Every altitude is asked, not just the object's own, so an entry left behind by a move from 2
  // to 4 would show as "alt2 alt4".
  for (int a = 0; a <= qx::MAX_ALTITUDE; a++) {
    if (holds(sg.visibleObjects(a), p_o)) text += " alt" + std::to_string(a);
  }
  // Only these three type names are looked up; a step that uses another type has to add it here or
  // its set goes unseen.
  for (const char* type : {"(Undefined)", "Rock", "Ship"}) {
    if (holds(sg.objectsOfType(type), p_o)) text += std::string(" type:") + type;
  }
  return text;
}

// One row of the table: a label for failure messages, the change to make, and the membership text
// expected right after it.
struct Step {
  const char* what;
  std::function<void(Object&)> act;
  const char* expect;
};

}  // namespace

TEST(SceneGraph, MembershipFollowsEverySetter) {
  qxtest::startWorld();
  Object o;
  EXPECT_EQ(membership(&o), "active solid grid alt2 type:(Undefined)");
  // The steps build on each other, all acting on the same object, so their order matters. Altitude
  // 4, for instance, is set while the object is inactive and shows as "alt4" only once it is
  // reactivated.
  const Step steps[] = {
      {"type", [](Object& o) { o.setType("Rock"); }, "active solid grid alt2 type:Rock"},
      {"deactivate", [](Object& o) { o.setActive(false); }, "inactive"},
      {"altitude while inactive", [](Object& o) { o.setAltitude(4); }, "inactive"},
      {"reactivate", [](Object& o) { o.setActive(true); }, "active solid grid alt4 type:Rock"},
      {"spectral", [](Object& o) { o.setSolidness(qx::SPECTRAL); }, "active alt4 type:Rock"},
      {"soft again", [](Object& o) { o.setSolidness(qx::SOFT); },
       "active solid grid alt4 type:Rock"},
      {"hard", [](Object& o) { o.setSolidness(qx::HARD); }, "active solid grid alt4 type:Rock"},
      {"invisible", [](Object& o) { o.setVisible(false); }, "active solid grid type:Rock"},
      {"altitude while invisible", [](Object& o) { o.setAltitude(0); },
       "active solid grid type:Rock"},
      {"visible", [](Object& o) { o.setVisible(true); }, "active solid grid alt0 type:Rock"},
      {"far away", [](Object& o) { o.setPosition(Vector(500, 500)); },
       "active solid grid alt0 type:Rock"},
      {"bigger box", [](Object& o) { o.setBox(qx::Box(Vector(0, 0), 3, 3)); },
       "active solid grid alt0 type:Rock"},
      {"spectral and inactive",
       [](Object& o) {
         // Spectral first, then inactive: the following step can then show that reactivation puts
         // the object back by its current solidness, without "solid" or "grid".
         o.setSolidness(qx::SPECTRAL);
         o.setActive(false);
       },
       "inactive"},
      {"active spectral", [](Object& o) { o.setActive(true); }, "active alt0 type:Rock"},
      {"ship", [](Object& o) { o.setType("Ship"); }, "active alt0 type:Ship"},
  };
  for (const Step& step : steps) {
    step.act(o);
    EXPECT_EQ(membership(&o), step.expect) << "after " << step.what;
    // An empty string means that the graph's sets and the object's own attributes agree.
    EXPECT_EQ(qx::WorldManager::getInstance().getSceneGraph().checkConsistency(), "")
        << "after " << step.what;
  }
}

// The consistency check the test build runs after every world update finds each kind of
// disagreement: here a copy of the scene graph is left behind while the object changes.
TEST(SceneGraph, TheConsistencyCheckNamesWhatDisagrees) {
  qxtest::startWorld();
  const struct {
    const char* what;
    std::function<void(Object&)> act;
    const char* fault;
  } cases[] = {
      {"deactivated", [](Object& o) { o.setActive(false); }, "is inactive but filed as active"},
      {"spectral", [](Object& o) { o.setSolidness(qx::SPECTRAL); },
       "is in the solid set but not solid"},
      {"invisible", [](Object& o) { o.setVisible(false); },
       "is filed at the wrong altitude or visibility"},
      {"higher", [](Object& o) { o.setAltitude(4); },
       "is filed at the wrong altitude or visibility"},
      {"retyped", [](Object& o) { o.setType("Ship"); }, "is missing from its type's set"},
  };
  for (const auto& c : cases) {
    // A new object per case, destroyed at the end of the iteration, keeps one case's change from
    // leaking into the next.
    Object o;
    o.setType("Rock");
    // Must be a copy, not a reference. Its sets still point at the same object, so after the
    // change it sees the new attributes against the old filing.
    const qx::SceneGraph before = qx::WorldManager::getInstance().getSceneGraph();
    EXPECT_EQ(before.checkConsistency(), "") << c.what;
    c.act(o);
    // The expected text is built after the change, so the retyped case names the object 'Ship',
    // not 'Rock'.
    EXPECT_EQ(before.checkConsistency(),
              "object " + std::to_string(o.getId()) + " ('" + o.getType() + "') " + c.fault)
        << c.what;
    EXPECT_EQ(qx::WorldManager::getInstance().getSceneGraph().checkConsistency(), "") << c.what;
  }
}

TEST(SceneGraph, ObjectsComingBackJoinTheEndOfTheirLists) {
  qxtest::startWorld();
  Object a, b, c;
  a.setActive(false);
  a.setActive(true);
  // Created as a, b, c; taking a out and back in gives b, c, a.
  ObjectList active = qx::WorldManager::getInstance().getAllObjects();
  ASSERT_EQ(active.getCount(), 3);
  EXPECT_EQ(active[0], &b);
  EXPECT_EQ(active[2], &a);
  ObjectList visible = qx::WorldManager::getInstance().getSceneGraph().visibleObjects(2);
  EXPECT_EQ(visible[2], &a);

  // With inactive objects included, the active ones come first: c, a, then b.
  b.setActive(false);
  ObjectList all = qx::WorldManager::getInstance().getAllObjects(true);
  ASSERT_EQ(all.getCount(), 3);
  EXPECT_EQ(all[0], &c);
  EXPECT_EQ(all[1], &a);
  EXPECT_EQ(all[2], &b);
}

TEST(SceneGraph, QueriesOutsideTheirRange) {
  qxtest::startWorld();
  LogCapture capture;
  qx::WorldManager& world = qx::WorldManager::getInstance();
  // Altitude 5 gives an empty list and a warning, whereas the unknown type below gives an empty
  // list silently, which is why exactly one line is expected.
  EXPECT_TRUE(world.getSceneGraph().visibleObjects(5).isEmpty());
  EXPECT_TRUE(world.objectsOfType("Missile").isEmpty());
  EXPECT_EQ(
      capture.lines(),
      std::vector<std::string>{"SceneGraph::visibleObjects(): Warning! altitude 5 not in [0,4]."});
}

TEST(SceneGraph, TypeOfAnInactiveObjectChangesWithAnErrorUnlessTheGameIsOver) {
  qxtest::startWorld();
  LogCapture capture;
  Object o;
  o.setActive(false);
  // An inactive object is in no type set, so removing it from the old one fails and is logged, yet
  // the new type is still stored.
  o.setType("Rock");
  EXPECT_EQ(o.getType(), "Rock");
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"SceneGraph::updateType(): Error! Unable to remove Object (" +
                                     std::to_string(o.getId()) + ") type (Undefined)"});

  qx::GameManager::getInstance().setGameOver(true);
  Object quiet;
  quiet.setActive(false);
  quiet.setType("Ship");
  EXPECT_EQ(quiet.getType(), "Ship");
  // The capture still holds the line from the first object; a count of one shows that the second
  // change added nothing.
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(SceneGraph, UpdatesForObjectsOutsideTheGraphFailLoudly) {
  qxtest::startWorld();
  LogCapture capture;
  Object o;
  qx::SceneGraph& sg = qx::WorldManager::getInstance().getSceneGraph();
  ASSERT_EQ(sg.removeObject(&o), 0);  // o is now in no set at all
  // The failed removal makes the setter return -1 and leaves the object active.
  EXPECT_EQ(o.setActive(false), -1);
  EXPECT_TRUE(o.isActive());
  EXPECT_EQ(o.setVisible(false), -1);
  EXPECT_EQ(o.setAltitude(3), -1);
  EXPECT_EQ(sg.removeObject(&o), -1);
  std::vector<std::string> lines = capture.lines();
  std::string id = std::to_string(o.getId());
  // Stops the test before the indexing below could run past the end. Further lines are allowed,
  // since only the first six are compared.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0],
            "SceneGraph::updateActive(): remove object ((Undefined)) failed for objects!");
  EXPECT_EQ(lines[1],
            "SceneGraph::updateActive(): remove visible object ((Undefined)) failed for "
            "visible_objects!");
  EXPECT_EQ(lines[2],
            "SceneGraph::updateActive(): remove object ((Undefined)) failed for solid_objects!");
  EXPECT_EQ(lines[3], "SceneGraph::updateVisible(): unable to remove visible object ((Undefined))");
  EXPECT_EQ(lines[4], "SceneGraph::updateAltitude(): remove from old altitude (2) failed!");
  // Matches only the start of the line, because the pointer printed after "0x" differs from run to
  // run.
  EXPECT_EQ(lines[5].rfind("\tObject: type (Undefined), id " + id + ", p 0x", 0), 0u) << lines[5];
  sg.insertObject(&o);  // back in, so its destructor finds it
}

TEST(SceneGraph, QuietAtGameOver) {
  qxtest::startWorld();
  LogCapture capture;
  Object o;
  qx::SceneGraph& sg = qx::WorldManager::getInstance().getSceneGraph();
  sg.removeObject(&o);
  qx::GameManager::getInstance().setGameOver(true);
  // The same call on a removed object returns -1 while the game is running; here it succeeds and
  // the new visibility is kept.
  EXPECT_EQ(o.setVisible(false), 0);  // failure not reported and not treated as one
  EXPECT_FALSE(o.isVisible());
  EXPECT_TRUE(capture.lines().empty());
  sg.insertObject(&o);
}
