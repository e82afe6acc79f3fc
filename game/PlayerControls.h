// The player's keys that work everywhere in the game: Escape or P pauses a game being played
// (and goes on again), M turns all sound off and on, - and + (or =) change the volume in steps
// of 10 %, H or F1 shows the keys, F11 turns full screen on and off. It draws the pause banner, the
// keys and, for a moment after a change, the volume, over everything else. One for the program's
// life; the world owns it. The autopilot's demo is never paused: any key ends it, as ever.
#pragma once

#include <string>

#include "engine/events/EventKeyboard.h"
#include "engine/world/Object.h"
#include "game/SoundSettings.h"

inline const char* const PAUSE_BANNER = "PAUSED -- Esc to go on, Q to quit";

class PlayerControls : public qx::Object {
 public:
  // Sound settings kept in `folder` ("" for this run only), read now and applied.
  explicit PlayerControls(const std::string& folder);
  // These settings, applied as they are (a replay's, as the game it replays had them).
  explicit PlayerControls(SoundSettings settings);
  ~PlayerControls() override;

  int eventHandler(const qx::Event* p_e) override;
  int draw() override;

  bool isShowingKeys() const { return m_showing_keys; }
  const SoundSettings& getSettings() const { return m_settings; }

 private:
  // A game the player plays is on: the silo is on the field and no demo plays it.
  static bool playerPlaying();
  void pause(bool show_keys);
  void resume();
  void key(qx::Keyboard::Key key);
  void changeSound(int volume_step, bool toggle_mute);
  void drawLines(const std::string* p_lines, int count, int top, qx::Color colour) const;

  SoundSettings m_settings;
  bool m_playing_at_step = false;  // as the last step found it
  int m_steps_playing = 0;         // steps since the game being played began
  bool m_showing_keys = false;
  int m_volume_frames = 0;  // frames the volume is still shown for
};
