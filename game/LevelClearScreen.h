// Shown for 4 seconds after a missile hits the target. When it goes, the next level begins
// (or the win screen after the last) and "levelClear" lets the silo fire again.
#pragma once

#include "engine/extras/ViewObject.h"

class LevelClearScreen : public qx::ViewObject {
 public:
  // In the middle of the window.
  LevelClearScreen();
  // Starts the next level and raises "levelClear", unless cancelled.
  ~LevelClearScreen() override;
  int eventHandler(const qx::Event* p_e) override;
  // The picture, drawn as a plain object's sprite rather than a view object's label.
  int draw() override;

  // For a game lost while the screen shows: its end then starts no level and tells nobody.
  void cancel() { m_cancelled = true; }
  int getStepsShown() const { return m_steps_shown; }

 private:
  int m_display_seconds;
  int m_steps_shown;
  bool m_cancelled;
};
