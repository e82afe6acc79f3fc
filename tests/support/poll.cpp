#include "tests/support/poll.h"

#include <chrono>
#include <thread>

namespace qxtest {

bool waitUntil(const std::function<bool()>& condition, double seconds, int interval_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(seconds));
  while (Clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
  }
  return condition();
}

}  // namespace qxtest
