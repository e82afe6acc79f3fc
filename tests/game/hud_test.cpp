// The two heads-up views as the start screen sets them up: the missiles left and the time.
#include "engine/events/EventView.h"
#include "engine/world/WorldManager.h"
#include "game/EventLevelClear.h"
#include "game/EventMissileFired.h"
#include "game/GameStart.h"
#include "game/MissileCount.h"
#include "game/TimerView.h"
#include "tests/game/GameHarness.h"

namespace {

class Hud : public gametest::GameHarness {
 protected:
  void SetUp() override {
    // A fatal failure inside start() returns only from start(); the macro makes SetUp() return as
    // well, before a game is begun on a half-started engine.
    ASSERT_NO_FATAL_FAILURE(start());
    (new GameStart)->start();
    // Both views carry the type "missileCount", so the type string cannot tell them apart; the
    // casts below do.
    qx::ObjectList views = qx::WorldManager::getInstance().objectsOfType("missileCount");
    ASSERT_EQ(views.getCount(), 2);
    for (int i = 0; i < 2; i++) {
      if (auto p = dynamic_cast<MissileCount*>(views[i])) p_missiles = p;
      if (auto p = dynamic_cast<TimerView*>(views[i])) p_time = p;
    }
    ASSERT_NE(p_missiles, nullptr);
    ASSERT_NE(p_time, nullptr);
  }
  // Sends a view event through the world, as a change to the value when delta is true. The event
  // is a local, so it lasts only until onEvent() returns.
  void view(const std::string& tag, int value, bool delta) {
    qx::EventView event(tag, value, delta);
    qx::WorldManager::getInstance().onEvent(&event);
  }

  // Null until SetUp() finds the views, which is how it notices a missing one. The world holds the
  // objects; the tests only look at them.
  MissileCount* p_missiles = nullptr;
  TimerView* p_time = nullptr;
};

TEST_F(Hud, AsSetUpByTheStartScreen) {
  EXPECT_EQ(p_missiles->getLocation(), qx::BOTTOM_LEFT);
  EXPECT_EQ(p_missiles->getViewString(), "Missiles Left");
  EXPECT_EQ(p_missiles->getColor(), qx::GREEN);
  EXPECT_EQ(p_missiles->getValue(), 20);
  EXPECT_EQ(p_time->getLocation(), qx::BOTTOM_RIGHT);
  EXPECT_EQ(p_time->getViewString(), "Time Left");
  EXPECT_EQ(p_time->getColor(), qx::GREEN);
  EXPECT_EQ(p_time->getValue(), 55);
  // 55 seconds of 33 steps each: 55 * 33 = 1815.
  EXPECT_EQ(p_time->getStepsLeft(), 1815);
}

// Whole seconds of 33 steps, counted down into negative numbers; a new level starts again.
TEST_F(Hud, TheTimeChangesEveryThirtyThreeSteps) {
  // Steps are totals since the start of the level, not since the previous mark.
  struct Mark {
    int steps;
    int shown;
  };
  // The marks sit on both sides of each change. The value is the steps left divided by 33, rounded
  // up: after 32 steps 1783 are left and 55 shows, after 33 it is 1782 and 54. Past zero, 1847
  // steps leave -32, still 0, and 1848 leave -33, which gives -1.
  const Mark marks[] = {{1, 55},   {32, 55},  {33, 54},  {65, 54},  {66, 53},
                        {1814, 1}, {1815, 0}, {1847, 0}, {1848, -1}};
  int done = 0;
  for (const Mark& mark : marks) {
    steps(mark.steps - done);
    done = mark.steps;
    EXPECT_EQ(p_time->getValue(), mark.shown) << "after " << mark.steps << " steps";
  }
  // Raised while the time is at -1: the new level gets the full 1815 steps, with nothing carried
  // over.
  raise(LEVEL_CLEAR_EVENT);
  EXPECT_EQ(p_time->getValue(), 55);
  EXPECT_EQ(p_time->getStepsLeft(), 1815);
  steps(33);
  EXPECT_EQ(p_time->getValue(), 54);
}

TEST_F(Hud, TheMissilesViewCountsShotsAndANewLevelGrantsOne) {
  raise(MISSILE_FIRED_EVENT);
  EXPECT_EQ(p_missiles->getValue(), 19);
  raise(LEVEL_CLEAR_EVENT);
  EXPECT_EQ(p_missiles->getValue(), 19);
  for (int i = 0; i < 19; i++) raise(MISSILE_FIRED_EVENT);
  EXPECT_EQ(p_missiles->getValue(), 0);
  raise(LEVEL_CLEAR_EVENT);
  EXPECT_EQ(p_missiles->getValue(), 1);
}

// The missiles view takes "qx-view" events through the view object; the time view ignores
// them.
TEST_F(Hud, ViewEventsReachOnlyTheMissilesView) {
  view("Missiles Left", 5, true);
  EXPECT_EQ(p_missiles->getValue(), 25);
  // The time view's own label, once as a change and once as a plain value: neither moves it.
  view("Time Left", 5, true);
  view("Time Left", 7, false);
  EXPECT_EQ(p_time->getValue(), 55);
  EXPECT_EQ(p_missiles->getValue(), 25);
}

}  // namespace
