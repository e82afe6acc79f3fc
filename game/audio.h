// The game's sounds and music, played by label. A label that was not loaded is reported by the
// resource manager's lookup and nothing plays, so a game without its sound files runs silent.
#pragma once

#include <string>

// Plays a sound effect once, from the start.
void playSound(const std::string& label);
void stopSound(const std::string& label);

void playMusic(const std::string& label, bool loop);
void pauseMusic(const std::string& label);
void stopMusic(const std::string& label);
// A piece's own loudness, 0 to 100 percent (the game's volume applies on top).
void setMusicVolume(const std::string& label, float percent);
