// The arithmetic of the game loop's fixed frame rate: how long to sleep, how much time path
// searching gets, when to report a frame that ran late, and the oversleep carried from one
// frame into the next. Kept apart from the loop so the rules can be checked without a clock.
#pragma once

#include <cstdint>

namespace qx {

class LoopPacer {
 public:
  explicit LoopPacer(int frame_time_ms) : m_frame_time(frame_time_ms), m_adjust(0) {}

  // The path search budget in whole milliseconds: 95 % of what is left of the frame.
  int pathBudget(std::int64_t split_us) const;

  // What is left of the frame, in microseconds, after `split_us` of work.
  std::int64_t remaining(std::int64_t split_us) const;

  // After sleeping for `remaining_us` (asked) and `slept_us` (measured): carry the oversleep.
  void slept(std::int64_t remaining_us, std::int64_t slept_us);

  // A frame with nothing left to sleep. Forgets a carried oversleep; otherwise tells whether
  // the frame is to be reported as late.
  bool ranLate(int step_count);

  std::int64_t getAdjustment() const { return m_adjust; }

 private:
  // A clock that stepped backwards (the UTC reading restarts each month) reads as no time.
  static std::int64_t sane(std::int64_t us) { return us < 0 ? 0 : us; }

  int m_frame_time;
  std::int64_t m_adjust;  // microseconds overslept in the previous frame
};

}  // namespace qx
