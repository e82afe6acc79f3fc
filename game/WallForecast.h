// Where a moving wall will stand in the coming frames, learnt by watching it. A moving wall
// steps one cell every few ticks and ticks twice a frame, so watching once a frame leaves each
// step's tick known to within one; the forecast keeps every step period and phase that fits
// what was seen and answers with the span of places they allow. The autopilot owns one per
// moving wall; the wall itself belongs to the world.
#pragma once

#include <vector>

#include "engine/world/Box.h"

class MovingWall;

class WallForecast {
 public:
  explicit WallForecast(const MovingWall* p_wall);

  // Takes in where the wall stands this frame (watched once a frame, after its step).
  void observe(int frame);
  // Enough steps seen to tell the wall's pace.
  bool isReady() const;
  // The box covering every place the wall may hold `ahead` frames after the last one watched.
  qx::Box boxAhead(int ahead) const;
  const MovingWall* getWall() const { return m_p_wall; }

 private:
  struct Pace {
    int ticks_per_step;
    int last_step_tick;
  };
  void refit();
  // Where the wall stands after `steps` more steps from its present place.
  float placeAfter(int steps) const;

  const MovingWall* m_p_wall;
  float m_x;
  float m_y;
  float m_start_x;
  bool m_moving_left;
  int m_travel;
  int m_last_frame;
  std::vector<int> m_step_frames;
  std::vector<Pace> m_paces;
};
