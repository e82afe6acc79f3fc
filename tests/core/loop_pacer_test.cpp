#include <gtest/gtest.h>

#include "engine/core/LoopPacer.h"

TEST(LoopPacer, RemainingAndPathBudgetShareWhatIsLeftOfTheFrame) {
  qx::LoopPacer pacer(33);
  EXPECT_EQ(pacer.remaining(0), 33000);
  EXPECT_EQ(pacer.remaining(4000), 29000);
  EXPECT_EQ(pacer.pathBudget(4000), 27);  // 29 ms * 0.95 = 27.55, truncated
  EXPECT_EQ(pacer.pathBudget(33000), 0);
  EXPECT_EQ(pacer.remaining(40000), -7000);
}

TEST(LoopPacer, OversleepShortensTheNextFrame) {
  qx::LoopPacer pacer(33);
  pacer.slept(33000, 35000);
  EXPECT_EQ(pacer.getAdjustment(), 2000);
  EXPECT_EQ(pacer.remaining(1000), 30000);
  EXPECT_EQ(pacer.pathBudget(1000), 28);  // 30 * 0.95 = 28.5
  pacer.slept(30000, 29000);              // woke early: nothing carried
  EXPECT_EQ(pacer.getAdjustment(), 0);
}

TEST(LoopPacer, LateFrameRules) {
  qx::LoopPacer pacer(33);
  EXPECT_FALSE(pacer.ranLate(0));  // the first frame is never reported
  EXPECT_TRUE(pacer.ranLate(1));

  pacer.slept(33000, 36000);       // a frame that overslept...
  EXPECT_FALSE(pacer.ranLate(2));  // ...excuses the next late one and is forgotten
  EXPECT_EQ(pacer.getAdjustment(), 0);
  EXPECT_TRUE(pacer.ranLate(3));

  qx::LoopPacer no_frame_time(0);
  EXPECT_FALSE(no_frame_time.ranLate(5));
  qx::LoopPacer negative(-10);
  EXPECT_FALSE(negative.ranLate(5));
}

TEST(LoopPacer, ClockSteppingBackwardsNeverStretchesAFrame) {
  qx::LoopPacer pacer(33);
  EXPECT_EQ(pacer.remaining(-2'000'000'000'000LL), 33000);
  EXPECT_EQ(pacer.pathBudget(-2'000'000'000'000LL), 31);
  pacer.slept(33000, -5'000'000);
  EXPECT_EQ(pacer.getAdjustment(), 0);
}
