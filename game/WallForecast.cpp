#include "game/WallForecast.h"

#include <algorithm>
#include <cmath>

#include "game/MovingWall.h"

namespace {
// Slower walls than this are not in any level.
const int MAX_TICKS_PER_STEP = 64;
// Steps seen before the pace is trusted: two give a period, the third confirms it.
const int STEPS_TO_TRUST = 3;
// Old steps add nothing once the pace is known.
const size_t STEPS_KEPT = 12;

// The two ticks a step first seen at `frame` can have happened on: the previous frame's
// drawing or this frame's step.
bool stepFits(int tick, int frame) {
  return tick == 2 * frame - 1 || tick == 2 * frame;
}
}  // namespace

WallForecast::WallForecast(const MovingWall* p_wall)
    : m_p_wall(p_wall),
      m_x(p_wall->getPosition().getX()),
      m_y(p_wall->getPosition().getY()),
      m_start_x(p_wall->getStartPosition().getX()),
      m_moving_left(p_wall->isMovingLeft()),
      m_travel(p_wall->getTravel()),
      m_last_frame(-1) {}

void WallForecast::observe(int frame) {
  float x = m_p_wall->getPosition().getX();
  int steps = static_cast<int>(std::lround(std::fabs(x - m_x)));
  // A gap in watching (the level paused between plays) makes the old steps useless.
  if (m_last_frame >= 0 && frame != m_last_frame + 1) m_step_frames.clear();
  if (m_last_frame >= 0 && frame == m_last_frame + 1)
    for (int i = 0; i < steps; i++) m_step_frames.push_back(frame);
  if (m_step_frames.size() > STEPS_KEPT)
    m_step_frames.erase(m_step_frames.begin(), m_step_frames.end() - static_cast<long>(STEPS_KEPT));
  m_x = x;
  m_y = m_p_wall->getPosition().getY();
  m_moving_left = m_p_wall->isMovingLeft();
  m_travel = m_p_wall->getTravel();
  m_last_frame = frame;
  if (steps > 0) refit();
}

void WallForecast::refit() {
  m_paces.clear();
  if (m_step_frames.size() < 2) return;
  const int first = m_step_frames.front();
  for (int period = 1; period <= MAX_TICKS_PER_STEP; period++) {
    for (int first_tick : {2 * first - 1, 2 * first}) {
      bool fits = true;
      for (size_t i = 0; i < m_step_frames.size() && fits; i++)
        fits = stepFits(first_tick + static_cast<int>(i) * period, m_step_frames[i]);
      int last_tick = first_tick + static_cast<int>(m_step_frames.size() - 1) * period;
      if (fits) m_paces.push_back({period, last_tick});
    }
  }
  // Nothing fits: the wall was disturbed; start watching afresh.
  if (m_paces.empty()) m_step_frames.clear();
}

bool WallForecast::isReady() const {
  return m_step_frames.size() >= STEPS_TO_TRUST && !m_paces.empty();
}

float WallForecast::placeAfter(int steps) const {
  // The same walk the wall makes: right until its travel runs out, then left back to its start.
  const int range = m_travel + static_cast<int>(std::lround(m_x - m_start_x));
  float x = m_x;
  bool left = m_moving_left;
  int travel = m_travel;
  for (int i = 0; i < steps; i++) {
    if (!left) {
      x += 1;
      if (--travel <= 0) left = true;
    } else {
      x -= 1;
      if (++travel >= range) left = false;
    }
  }
  return x;
}

qx::Box WallForecast::boxAhead(int ahead) const {
  qx::Box box = m_p_wall->getBox();
  float low = m_x;
  float high = m_x;
  // The ticks still to come up to the step of the frame `ahead` frames on.
  const int now_tick = 2 * m_last_frame;
  const int then_tick = 2 * (m_last_frame + ahead);
  for (const Pace& pace : m_paces) {
    int done = now_tick >= pace.last_step_tick
                   ? (now_tick - pace.last_step_tick) / pace.ticks_per_step
                   : 0;
    int total = (then_tick - pace.last_step_tick) / pace.ticks_per_step;
    float x = placeAfter(std::max(0, total - done));
    low = std::min(low, x);
    high = std::max(high, x);
  }
  box.setCorner(qx::Vector(box.getCorner().getX() + low, box.getCorner().getY() + m_y));
  box.setHorizontal(box.getHorizontal() + (high - low));
  return box;
}
