// What was done with a sound or a piece of music, by its label: a world mirror hears of every
// cue and passes it on, so that a copy of the game elsewhere plays the same sounds at the same
// moments.
#pragma once

#include <cstdint>
#include <string>

namespace qx {

struct AudioCue {
  enum Action : std::uint8_t { SOUND_PLAY, SOUND_STOP, MUSIC_PLAY, MUSIC_PAUSE, MUSIC_STOP };
  Action action;
  std::string label;
  bool loop;  // for the two plays
};

// Hears of every play, pause and stop of a sound or a piece of music. One listener; null for
// none.
void setAudioListener(void (*p_listener)(const AudioCue& cue));

// Tells the listener, if there is one.
void announceAudioCue(AudioCue::Action action, const std::string& label, bool loop = false);

}  // namespace qx
