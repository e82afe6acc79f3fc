// Timing for the benchmark programs: medians, so that a stray slow run on a shared machine
// does not move the figure.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qxbench {

using SteadyClock = std::chrono::steady_clock;

// A benchmark cannot measure anything without its managers: it stops at once when one does not
// start.
inline void mustStart(int result, const char* what) {
  if (result == 0) return;
  std::fprintf(stderr, "bench: the %s did not start\n", what);
  std::exit(1);
}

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
