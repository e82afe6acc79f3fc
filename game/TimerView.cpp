/*
 * Keeps a private step count and passes it to the inherited view as whole seconds.
 */
#include "game/TimerView.h"

#include "game/EventLevelClear.h"
#include "game/typeNames.h"

TimerView::TimerView() : m_steps_left(LEVEL_STEPS) {
  setType(HUD_VIEW_TYPE);
}

TimerView::~TimerView() = default;

int TimerView::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() == qx::STEP_EVENT) {
    m_steps_left--;
    // From 1815 the first change comes 33 steps later, when 1782 / 33 shows 54.
    if (m_steps_left % STEPS_PER_SECOND == 0) setValue(m_steps_left / STEPS_PER_SECOND);
  }
  if (p_e->getType() == LEVEL_CLEAR_EVENT) {
    m_steps_left = LEVEL_STEPS;
    setValue(LEVEL_SECONDS);
  }
  return 0;
}
