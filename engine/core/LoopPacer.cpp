/*
 * Works out from a frame's elapsed microseconds what may still be spent, taking an oversleep off
 * the next frame to hold the average rate.
 */
#include "engine/core/LoopPacer.h"

namespace qx {

// With 23,000 us left the budget is 21 ms; a late frame gives zero or less.
int LoopPacer::pathBudget(std::int64_t split_us) const {
  float left = static_cast<float>(static_cast<std::int64_t>(m_frame_time) * 1000 - sane(split_us) -
                                  m_adjust);
  return static_cast<int>(left * 0.95f / 1000.0f);
}

std::int64_t LoopPacer::remaining(std::int64_t split_us) const {
  return static_cast<std::int64_t>(m_frame_time) * 1000 - sane(split_us) - m_adjust;
}

void LoopPacer::slept(std::int64_t remaining_us, std::int64_t slept_us) {
  std::int64_t over = sane(slept_us) - remaining_us;
  // Asked for 23,000 us and slept 25,000, the next frame is 2,000 us shorter.
  m_adjust = over > 0 ? over : 0;
}

bool LoopPacer::ranLate(int step_count) {
  if (m_adjust != 0) {
    m_adjust = 0;
    return false;
  }
  return m_frame_time > 0 && step_count > 0;
}

}  // namespace qx
