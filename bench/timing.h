// Timing for the benchmark programs: medians, so that a stray slow run on a shared machine
// does not move the figure.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace qxbench {

using SteadyClock = std::chrono::steady_clock;

inline double msSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median time of `rounds` calls of `work`, in milliseconds.
template <typename Work>
double medianMs(int rounds, Work work) {
  std::vector<double> times;
  for (int i = 0; i < rounds; i++) {
    auto start = SteadyClock::now();
    work();
    times.push_back(msSince(start));
  }
  return median(times);
}

}  // namespace qxbench
