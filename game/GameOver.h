// After a lost game: the window's background flashes white and black five times while the
// game-over picture plays once; then the start screen returns.
#pragma once

#include "engine/world/Object.h"

class GameOver : public qx::Object {
 public:
  GameOver();
  // Brings back the start screen.
  ~GameOver() override;
  int eventHandler(const qx::Event* p_e) override;

  int getTimeToLive() const { return m_time_to_live; }
  int getFlashesLeft() const { return m_flashes_left; }

 private:
  // One step of the flashing: every third step the background changes colour.
  void flash();

  int m_flashes_left;
  int m_flash_period;
  int m_flash_countdown;
  int m_time_to_live;
  bool m_flash_white;
};
