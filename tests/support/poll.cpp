/*
 * Polls a condition against the earlier of two deadlines: the caller's own, and one for the whole
 * test case derived from the environment.
 */
#include "tests/support/poll.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace qxtest {

namespace {

using Clock = std::chrono::steady_clock;

// Set during static initialisation, so time spent before the first wait counts too.
const Clock::time_point g_process_start = Clock::now();

// When the case's waits must be over, as the time CTest gives it says; max() without one.
Clock::time_point caseDeadline() {
  // Worked out once, at the first wait; later changes to the variable have no effect. With 60
  // seconds given, waits end 51 seconds after the start.
  static const Clock::time_point deadline = [] {
    const char* p_seconds = std::getenv("QX_TEST_SECONDS");
    const double seconds = p_seconds ? std::atof(p_seconds) : 0;
    if (seconds <= 0) return Clock::time_point::max();
    return g_process_start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(seconds * 0.85));
  }();
  return deadline;
}

}  // namespace

bool waitUntil(const std::function<bool()>& condition, double seconds, int interval_ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(seconds));
  const bool cut = deadline > caseDeadline();
  if (cut) deadline = caseDeadline();
  while (Clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
  }
  // The last try, and the only one when the deadline had already passed on entry.
  if (condition()) return true;
  if (cut)
    std::fprintf(stderr,
                 "waitUntil: a wait of %.0f s was cut short: the case's time is nearly up\n",
                 seconds);
  return false;
}

}  // namespace qxtest
