/*
 * Drives the single WorldManager through start-up, interests, updates, drawing, view scrolling and
 * shutdown, and checks return values, log lines and the order of calls on objects. Probes write
 * what happens to them into one shared journal, so a test that reads it clears it just before the
 * call it examines. Apart from the start-up test, which calls startUp itself, the tests begin with
 * startWorld. Probes handed over for deletion are made with new, since the world deletes them;
 * those on the stack must not be marked.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/events/EventStep.h"
#include "engine/extras/ViewObject.h"
#include "engine/world/WorldManager.h"
#include "engine/world/geometry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Probe.h"
#include "tests/support/world.h"

using qx::Vector;
using qx::WorldManager;
using qxtest::journal;
using qxtest::LogCapture;
using qxtest::Probe;

TEST(WorldManager, StartUpRefusalsAndWarnings) {
  LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(2);
  WorldManager& world = WorldManager::getInstance();
  // Accounts for the first three of the six log lines: two from the refused insertion and one from
  // the constructor that asked for it.
  qx::Object early;  // before start-up: not in the world
  EXPECT_EQ(world.startUp(), 0);
  EXPECT_EQ(world.startUp(), -1);
  world.setViewSlack(Vector(1.5f, 0.5f));
  // An out-of-range slack is warned about but still stored.
  EXPECT_EQ(world.getViewSlack(), Vector(1.5f, 0.5f));
  std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "WorldManager::insertObject(): Warning! Not adding Object 1");
  EXPECT_EQ(lines[1], "                              because WorldManager not started.");
  // rfind with start 0 matches at the beginning of the line and nowhere else; the address after
  // the prefix varies from run to run.
  EXPECT_EQ(lines[2].rfind("Object::Object(): Error! Unable to add 0x", 0), 0u);
  EXPECT_EQ(lines[3], "Scenegraph configuration: GRID");
  EXPECT_EQ(lines[4], "WorldManager::startup(): Warning! WorldManager already started.");
  EXPECT_EQ(lines[5], "WorldManager::setViewSlack(): Warning! view slack units out of range [0-1]");
}

TEST(WorldManager, RefusesInputStepOutAndCollisionInterests) {
  qxtest::startWorld();
  LogCapture capture;
  Probe o;
  for (const char* type : {"qx-keyboard", "qx-mouse", "qx-step", "qx-out", "qx-collision"}) {
    EXPECT_EQ(WorldManager::getInstance().registerInterest(&o, type), -1) << type;
  }
  EXPECT_EQ(WorldManager::getInstance().registerInterest(&o, "levelClear"), 0);
  std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "WorldManager::isValid(): WorldManager does not handle qx-keyboard");
  EXPECT_EQ(lines[4], "WorldManager::isValid(): WorldManager does not handle qx-step");
  EXPECT_EQ(lines[6], "WorldManager::isValid(): Event qx-out handled automatically.");
  EXPECT_EQ(lines[8], "WorldManager::isValid(): Event qx-collision handled automatically.");
}

TEST(WorldManager, MarkedObjectsMoveOnAndGoAtTheEndInMarkingOrder) {
  qxtest::startWorld();
  WorldManager& world = WorldManager::getInstance();
  auto* p_a = new Probe("a", Vector(5, 5));
  auto* p_b = new Probe("b", Vector(10, 5));
  auto* p_wall = new Probe("wall", Vector(11, 5));
  Probe keeper("keeper", Vector(30, 5));
  p_b->setVelocity(Vector(1, 0));
  EXPECT_EQ(world.markForDelete(p_b), 0);
  EXPECT_EQ(world.markForDelete(p_a), 0);
  // A repeated mark still returns 0, but a second entry for the object would lead to a double
  // delete.
  EXPECT_EQ(world.markForDelete(p_b), 0);  // twice: deleted once
  qx::ObjectList walls;
  walls.insert(p_wall);
  EXPECT_EQ(world.markForDelete(walls), 0);
  journal().clear();
  world.update();
  // Marking does not stop an object in the current update: b moves from (10,5) to (11,5) and hits
  // the wall, and both hear of it before the deletions start. Those then follow the order b, a,
  // wall in which they were marked.
  EXPECT_EQ(journal(), (std::vector<std::string>{"b:qx-collision", "wall:qx-collision", "b:deleted",
                                                 "a:deleted", "wall:deleted"}));
  EXPECT_EQ(world.getAllObjects(true).getCount(), 1);
}

TEST(WorldManager, DestructorsMayMarkMoreAndCreateObjects) {
  qxtest::startWorld();
  WorldManager& world = WorldManager::getInstance();
  auto* p_first = new Probe("first");
  auto* p_second = new Probe("second");
  // Runs while the world is working through its marked objects. The mark made here has to be
  // honoured in the same update, so the list may grow during the walk, while debris, never marked,
  // has to survive it.
  p_first->on_delete = [&] {
    world.markForDelete(p_second);
    new Probe("debris");
  };
  world.markForDelete(p_first);
  journal().clear();
  world.update();
  EXPECT_EQ(journal(), (std::vector<std::string>{"first:deleted", "second:deleted"}));
  ASSERT_EQ(world.getAllObjects().getCount(), 1);
  EXPECT_EQ(static_cast<Probe*>(world.getAllObjects()[0])->name, "debris");
  // Deletes debris, to which the test keeps no pointer.
  world.shutDown();
}

namespace {
// A probe whose memory, once given back, is handed out again to the next one made, as the
// system's allocator does for blocks of one size (a sanitized build would hold it back).
class Recycled : public Probe {
 public:
  using Probe::Probe;
  // Hands out the held block if there is one and empties the slot, so that no two live objects
  // share it. The size is not compared: the slot holds blocks of this class, and a larger subclass
  // would not fit.
  static void* operator new(std::size_t size) {
    void* p_place = s_p_free != nullptr ? s_p_free : ::operator new(size);
    s_p_free = nullptr;
    return p_place;
  }
  // Keeps the first block given back and passes further ones to the global allocator while the
  // slot is full.
  static void operator delete(void* p_place) {
    if (s_p_free == nullptr) {
      s_p_free = p_place;
    } else {
      ::operator delete(p_place);
    }
  }
  // Raw memory with no live object in it, or null when nothing is held.
  static void* s_p_free;
};
void* Recycled::s_p_free = nullptr;
}  // namespace

// An object made during the deletions at the place of one deleted before it, and marked, is
// marked: the mark is for the new object, not for the address of one already gone.
TEST(WorldManager, AnObjectMadeWhereADeletedOneWasCanStillBeMarked) {
  qxtest::startWorld();
  WorldManager& world = WorldManager::getInstance();
  auto* p_old = new Recycled("old");
  auto* p_maker = new Probe("maker");
  // Saved now because p_old itself dangles once the update has deleted its object.
  const void* p_old_place = p_old;
  void* p_new_place = nullptr;
  // By this time old is gone and its block is in the slot, so new gets the same address. A check
  // for repeated marks that still remembered old's address would take this mark for a duplicate
  // and leave new alive.
  p_maker->on_delete = [&] {
    auto* p_new = new Recycled("new");
    p_new_place = p_new;
    world.markForDelete(p_new);
  };
  world.markForDelete(p_old);
  world.markForDelete(p_maker);
  journal().clear();
  world.update();
  // Without a reused address the checks below would prove nothing, so the test stops here.
  ASSERT_EQ(p_new_place, p_old_place);  // the address came back
  EXPECT_EQ(journal(), (std::vector<std::string>{"old:deleted", "maker:deleted", "new:deleted"}));
  EXPECT_EQ(world.getAllObjects(true).getCount(), 0);
  // Deleting new put the block back in the slot, and nothing else releases it, so it is freed by
  // hand after shutdown.
  world.shutDown();
  ::operator delete(Recycled::s_p_free);
  // Otherwise the next Recycled would be built in memory already freed.
  Recycled::s_p_free = nullptr;
}

TEST(WorldManager, UpdateMovesObjectsCreatedEarlierAndAppliesAcceleration) {
  qxtest::startWorld();
  WorldManager& world = WorldManager::getInstance();
  Probe mover("mover", Vector(5, 5), qx::SPECTRAL);
  mover.setVelocity(Vector(1, 0));
  mover.setAcceleration(Vector(0, 0.5f));
  mover.react = [&](const qx::Event*) {};
  world.update();
  // The move uses the velocity from before the acceleration is added: y stays 5 in the first
  // update and reaches 5.5 in the second.
  EXPECT_EQ(mover.getPosition(), Vector(6, 5));
  EXPECT_TRUE(mover.getVelocity() == Vector(1, 0.5f) ||
              qx::distance(mover.getVelocity(), Vector(1, 0.5f)) < 1e-6f);
  world.update();
  EXPECT_LT(qx::distance(mover.getPosition(), Vector(7, 5.5f)), 1e-5f);
}

TEST(WorldManager, DrawsByAltitudeInsideTheView) {
  qxtest::startWorld(200, 100);
  WorldManager& world = WorldManager::getInstance();
  world.setView(qx::Box(Vector(0, 0), 80, 24));
  Probe top("top", Vector(5, 5));
  top.setAltitude(4);
  Probe bottom("bottom", Vector(6, 5));
  bottom.setAltitude(0);
  Probe middle1("middle1", Vector(7, 5));
  Probe middle2("middle2", Vector(8, 5));
  Probe edge("edge", Vector(80.4f, 5));  // its box starts at 79.9: touches the view
  Probe away("away", Vector(120, 50));
  Probe hidden("hidden", Vector(9, 5));
  hidden.setVisible(false);
  Probe asleep("asleep", Vector(10, 5));
  asleep.setActive(false);
  journal().clear();
  world.draw();
  // Low altitudes come first, so higher ones are painted over them, and equal altitudes keep the
  // order of creation. The default altitude lies between the 0 and 4 set here. The probes outside
  // the view, invisible or inactive are left out.
  EXPECT_EQ(journal(), (std::vector<std::string>{"bottom:draw", "middle1:draw", "middle2:draw",
                                                 "edge:draw", "top:draw"}));
}

TEST(WorldManager, ViewPositionStaysInsideTheBoundary) {
  qxtest::startWorld(100, 24);
  WorldManager& world = WorldManager::getInstance();
  world.setView(qx::Box(Vector(0, 0), 80, 24));
  // The position is the wanted centre of the view. Here 200 - 80 / 2 = 160 is cut back to 100 - 80
  // = 20, the last corner that keeps the view inside the world.
  world.setViewPosition(Vector(200, 12));
  EXPECT_EQ(world.getView().getCorner(), Vector(20, 0));
  world.setViewPosition(Vector(10, 5));
  EXPECT_EQ(world.getView().getCorner(), Vector(0, 0));
  world.setViewPosition(Vector(60, 30));
  EXPECT_EQ(world.getView().getCorner(), Vector(20, 0));
  world.setView(qx::Box(Vector(0, 0), 150, 50));  // larger than the world
  // The highest corner would be 100 - 150 = -50, so the lower limit of 0 has to win when the view
  // does not fit.
  world.setViewPosition(Vector(50, 12));
  EXPECT_EQ(world.getView().getCorner(), Vector(0, 0));

  EXPECT_EQ(qx::worldToView(Vector(5, 5)), Vector(5, 5));
  world.setView(qx::Box(Vector(20, 3), 80, 21));
  // Conversion subtracts the view's corner: (25 - 20, 4 - 3) = (5, 1); viewToWorld adds it back.
  EXPECT_EQ(qx::worldToView(Vector(25, 4)), Vector(5, 1));
  EXPECT_EQ(qx::viewToWorld(Vector(5, 1)), Vector(25, 4));
}

TEST(WorldManager, ViewFollowsAnObjectWithSlackAndForgetsItWhenDeleted) {
  qxtest::startWorld(200, 24);
  WorldManager& world = WorldManager::getInstance();
  world.setView(qx::Box(Vector(0, 0), 80, 24));
  world.setViewSlack(Vector(1.0f / 3.0f, 1.0f / 3.0f));
  auto* p_ship = new Probe("ship", Vector(40, 12), qx::SPECTRAL);
  world.setViewFollowing(p_ship);
  world.moveObject(p_ship, Vector(50, 12));  // inside the slack region: no scroll
  EXPECT_EQ(world.getView().getCorner(), Vector(0, 0));
  // A third of the 80 wide view is a band of 26.67 around its centre at 40, reaching to 53.33. The
  // ship at 60 is 6.67 beyond it, and the view scrolls by just that much. Vertically the view
  // fills the world and cannot move.
  world.moveObject(p_ship, Vector(60, 12));
  EXPECT_NEAR(world.getView().getCorner().getX(), 6.6667f, 1e-3f);
  EXPECT_EQ(world.getView().getCorner().getY(), 0);

  world.markForDelete(p_ship);
  world.update();
  // A pointer kept here would dangle and be used by the next scroll.
  EXPECT_EQ(world.getViewFollowing(), nullptr);
}

TEST(WorldManager, NewBoundaryRebuildsTheGrid) {
  qxtest::startWorld(80, 24);
  WorldManager& world = WorldManager::getInstance();
  // Held across setBoundary, so the grid has to be rebuilt in place for this reference to stay
  // valid.
  const qx::Grid& grid = world.getSceneGraph().getGrid();
  world.setBoundary(qx::Box(Vector(0, 0), 80, 24));  // equal: nothing happens
  Probe o("o");
  EXPECT_EQ(grid.cell(0, 0).getCount(), 1);
  world.setBoundary(qx::Box(Vector(0, 0), 400, 100));
  EXPECT_EQ(grid.getColumns(), 20);
  EXPECT_EQ(grid.cell(0, 0).getCount(), 0);  // objects already there are not refiled
}

TEST(WorldManager, ShutDownDeletesEveryObject) {
  qxtest::startWorld();
  WorldManager& world = WorldManager::getInstance();
  new Probe("one");
  auto* p_two = new Probe("two");
  p_two->setActive(false);
  // Leaves an entry with the GameManager, which has to go when the object is deleted.
  p_two->registerInterest(qx::STEP_EVENT);
  journal().clear();
  world.shutDown();
  EXPECT_EQ(journal(), (std::vector<std::string>{"one:deleted", "two:deleted"}));
  EXPECT_FALSE(world.isStarted());
  EXPECT_EQ(world.getAllObjects(true).getCount(), 0);
  qx::EventStep step(0);
  // onEvent returns how many objects were told; 0 shows that no interest of the deleted, inactive
  // probe is left to be called.
  EXPECT_EQ(qx::GameManager::getInstance().onEvent(&step), 0);
}

TEST(WorldManager, GameEventsReachRegisteredObjects) {
  qxtest::startWorld();
  Probe silo("silo");
  Probe view("view");
  silo.registerInterest("levelClear");
  view.registerInterest("levelClear");
  view.registerInterest("missileFired");
  qx::Event clear;
  clear.setType("levelClear");
  // Both probes registered through their own registerInterest, yet the event arrives by way of the
  // WorldManager. The missileFired interest does not add to the count.
  EXPECT_EQ(WorldManager::getInstance().onEvent(&clear), 2);
  EXPECT_EQ(silo.received, std::vector<std::string>{"levelClear"});
}
