// Shown for 4 seconds after a missile hits the target. When it goes, the next level begins
// (or the win screen after the last) and "levelClear" lets the silo fire again. It shows how
// long the level took and, in a game the player plays, records it with the best times: the
// level when it is shown, the whole game when the last level's screen ends.
#pragma once

#include <string>

#include "engine/extras/ViewObject.h"

class LevelClearScreen : public qx::ViewObject {
 public:
  // In the middle of the window.
  LevelClearScreen();
  // Starts the next level and raises "levelClear", unless cancelled.
  ~LevelClearScreen() override;
  int eventHandler(const qx::Event* p_e) override;
  // The picture, drawn as a plain object's sprite rather than a view object's label, with the
  // level's time (and the whole game's, after the last level) in the frame's blank rows.
  int draw() override;

  // For a game lost while the screen shows: its end then starts no level and tells nobody.
  void cancel() { m_cancelled = true; }
  int getStepsShown() const { return m_steps_shown; }
  // The lines with the times, as drawn: "TIME 3.6 s  NEW BEST"; "" when there is none.
  std::string getTimeLine() const;
  std::string getGameLine() const;

 private:
  // Reads the level's time from the target and, in a game the player plays from the first
  // level, records the level and works out the whole game's time after the last.
  void takeTime();

  int m_display_seconds;
  int m_steps_shown;
  bool m_cancelled;
  int m_steps;       // the level's time, 0 when there was no target
  bool m_new_best;   // the level's fewest steps so far
  int m_game_steps;  // the whole game's time, after the last level of a counted game
  bool m_game_new_best;
};
