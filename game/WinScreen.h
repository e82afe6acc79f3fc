// The end of a won game: the banner with cheering and, for its first 164 steps, random
// fireworks and explosions; the program ends after 264 steps (8 seconds) or on Q.
#pragma once

#include "engine/extras/ViewObject.h"

const int WIN_SCREEN_STEPS = 264;
// The celebration runs while the countdown is at least this.
const int CELEBRATION_UNTIL = 100;

class WinScreen : public qx::ViewObject {
 public:
  WinScreen();
  ~WinScreen() override;
  int eventHandler(const qx::Event* p_e) override;
  // The picture, drawn as a plain object's sprite rather than a view object's label.
  int draw() override;

  int getCountdown() const { return m_countdown; }

 private:
  // One step of fireworks: now and then an explosion, now and then a burst of sparks.
  void celebrate();

  int m_countdown;
};
