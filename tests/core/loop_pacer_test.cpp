/*
 * Checks the timing arithmetic of the game loop and then the sleep that the loop uses. A LoopPacer
 * takes the frame time in milliseconds and counts in microseconds; slept() stores how far a sleep
 * overran, and remaining() and pathBudget() take that off the next frame until ranLate() or a
 * later slept() clears or replaces it. The sleep tests share one process-wide wake flag, so each
 * clears it before it begins to measure.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "engine/core/LoopPacer.h"
#include "engine/core/platform.h"
#include "tests/support/poll.h"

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
  // The arguments are the time asked for and the time taken, so 2000 is carried over and
  // remaining(1000) is 33000 - 1000 - 2000 = 30000.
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

  // The 3000 carried over excuses frame 2. Asking clears it, so ranLate() changes state and must
  // not be called as a mere query.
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
  // A negative elapsed time counts as zero, leaving the full 33 ms, and 33 * 0.95 = 31.35 is
  // truncated to 31.
  EXPECT_EQ(pacer.remaining(-2'000'000'000'000LL), 33000);
  EXPECT_EQ(pacer.pathBudget(-2'000'000'000'000LL), 31);
  pacer.slept(33000, -5'000'000);
  EXPECT_EQ(pacer.getAdjustment(), 0);
}

// The loop's sleep itself: a wake ends it, and nothing else does.

namespace {

using SteadyClock = std::chrono::steady_clock;

double millisecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

}  // namespace

TEST(LoopSleep, AWakeBeforeTheSleepEndsItAtOnceAndIsUsedUp) {
  qx::clearWake();
  qx::wakeSleep();
  qx::wakeSleep();  // two wakes are one
  SteadyClock::time_point start = SteadyClock::now();
  EXPECT_TRUE(qx::sleepUnlessWoken(60000));
  EXPECT_LT(millisecondsSince(start), 10000);

  start = SteadyClock::now();
  EXPECT_FALSE(qx::sleepUnlessWoken(30));
  EXPECT_GE(millisecondsSince(start), 29);
}

TEST(LoopSleep, AClearedWakeIsForgotten) {
  qx::wakeSleep();
  qx::clearWake();
  SteadyClock::time_point start = SteadyClock::now();
  EXPECT_FALSE(qx::sleepUnlessWoken(30));
  EXPECT_GE(millisecondsSince(start), 29);
}

TEST(LoopSleep, AWakeFromAnotherThreadEndsALongSleep) {
  qx::clearWake();
  std::atomic<bool> about_to_sleep{false};
  std::thread waker([&] {
    // The wake may land just before the sleep starts or during it; either ends it, since an early
    // wake is remembered.
    qxtest::waitUntil([&] { return about_to_sleep.load(); }, 30, 1);
    qx::wakeSleep();
  });
  SteadyClock::time_point start = SteadyClock::now();
  about_to_sleep = true;
  bool woken = qx::sleepUnlessWoken(60000);
  double slept = millisecondsSince(start);
  waker.join();
  EXPECT_TRUE(woken);
  EXPECT_LT(slept, 10000);
}

namespace {
// An empty handler rather than SIG_IGN, because an ignored signal would not interrupt the sleep,
// and the default action would end the process.
void ignoreSignal(int) {}
}  // namespace

TEST(LoopSleep, OtherSignalsDoNotCutItShort) {
  qx::clearWake();
  struct sigaction action {};
  action.sa_handler = ignoreSignal;  // no SA_RESTART: a sleep in progress sees EINTR
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, nullptr), 0);
  pthread_t sleeper = pthread_self();
  std::atomic<bool> done{false};
  std::atomic<int> sent{0};
  std::thread interrupter([&] {
    // Signals all through the sleep, so that some arrive while it lasts.
    qxtest::waitUntil(
        [&] {
          if (done) return true;
          pthread_kill(sleeper, SIGUSR1);
          sent++;
          return false;
        },
        30, 10);
  });
  SteadyClock::time_point start = SteadyClock::now();
  bool woken = qx::sleepUnlessWoken(300);
  double slept = millisecondsSince(start);
  done = true;
  interrupter.join();
  // Restored after the join, since a signal still to come would end the process under the default
  // action.
  signal(SIGUSR1, SIG_DFL);
  EXPECT_FALSE(woken);
  EXPECT_GE(slept, 299);
  EXPECT_GE(sent.load(), 2);
}
