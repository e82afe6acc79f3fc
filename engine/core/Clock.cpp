/*
 * Turns the UTC day and time of day into one microsecond count, and measures elapsed time by
 * subtracting an earlier reading.
 */
#include "engine/core/Clock.h"

#include "engine/core/platform.h"

namespace qx {

Clock::Clock() : m_previous_time(now()) {}

std::int64_t Clock::now() {
  UtcTime t = utcNow();
  std::int64_t seconds =
      ((static_cast<std::int64_t>(t.day) * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
  return seconds * 1000000 + static_cast<std::int64_t>(t.millisecond) * 1000;
}

std::int64_t Clock::delta() {
  std::int64_t reading = now();
  // One reading ends this interval and starts the next, so successive calls leave no gap between
  // them.
  std::int64_t elapsed = reading - m_previous_time;
  m_previous_time = reading;
  return elapsed;
}

std::int64_t Clock::split() const {
  return now() - m_previous_time;
}

}  // namespace qx
