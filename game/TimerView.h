// The heads-up view of the time left in the level, bottom right, in seconds of 33 steps. It
// counts on its own, in step with the target's countdown, and goes on below zero.
#pragma once

#include "engine/extras/ViewObject.h"
#include "game/timebase.h"

class TimerView : public qx::ViewObject {
 public:
  // Typed "missileCount" like the missiles view (a lost game clears both); GameStart places it.
  TimerView();
  ~TimerView() override;
  // Counts a step, showing whole seconds; a new level starts it again at 55 seconds.
  // "qx-view" events do not change it.
  int eventHandler(const qx::Event* p_e) override;

  int getStepsLeft() const { return m_steps_left; }
  void setStepsLeft(int steps) { m_steps_left = steps; }

 private:
  int m_steps_left;
};
