// Measures time in microseconds from the UTC clock (millisecond resolution). Only differences
// of two readings mean anything.
#pragma once

#include <cstdint>

namespace qx {

class Clock {
 public:
  Clock();

  // Time since the last delta() (or construction); restarts the measurement.
  std::int64_t delta();
  // Time since the last delta() (or construction), without restarting.
  std::int64_t split() const;

  // The current reading in microseconds.
  static std::int64_t now();

 private:
  std::int64_t m_previous_time;
};

}  // namespace qx
