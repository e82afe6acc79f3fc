// The player's sound settings, the volume and whether sound is off, kept between runs in a small
// text file in the player's data folder (the best times' folder). A damaged file gives the
// defaults with one warning line; a folder that cannot be written keeps them for this run only.
#pragma once

#include <string>

inline const char* const SOUND_SETTINGS_FILE = "sound.txt";
inline const char* const SOUND_SETTINGS_HEADER = "halvorn sound 1";

class SoundSettings {
 public:
  // Settings kept in `folder` ("" keeps them in memory only). Nothing is read yet.
  explicit SoundSettings(std::string folder);

  // Reads the file; none, or a damaged one, leaves the defaults (100 %, sound on).
  void load();
  // Writes them (a temporary file renamed over the file). False when it cannot, logged the
  // first time.
  bool save() const;

  // 0 to 100, in steps of 10.
  int getVolume() const { return m_volume; }
  void setVolume(int percent);
  bool isMuted() const { return m_muted; }
  void setMuted(bool muted) { m_muted = muted; }
  // What the game plays at: 0 when muted, else the volume.
  int getLoudness() const { return m_muted ? 0 : m_volume; }

 private:
  std::string m_folder;
  int m_volume = 100;
  bool m_muted = false;
  mutable bool m_told = false;  // a failed save was logged: later ones are not
};
