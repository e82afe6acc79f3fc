/*
 * Turns a label into one call on a loaded sound or piece of music. The label is looked up afresh
 * on each call and no pointer is kept; a null result skips the call, so callers need no check of
 * their own.
 */
#include "game/audio.h"

#include "engine/resources/ResourceManager.h"

namespace {
qx::ResourceManager& resources() {
  return qx::ResourceManager::getInstance();
}
}  // namespace

void playSound(const std::string& label) {
  // False turns looping off, a choice playMusic() leaves to its caller.
  if (qx::Sound* p_sound = resources().getSound(label)) p_sound->play(false);
}

void stopSound(const std::string& label) {
  if (qx::Sound* p_sound = resources().getSound(label)) p_sound->stop();
}

void playMusic(const std::string& label, bool loop) {
  if (qx::Music* p_music = resources().getMusic(label)) p_music->play(loop);
}

void pauseMusic(const std::string& label) {
  if (qx::Music* p_music = resources().getMusic(label)) p_music->pause();
}

void stopMusic(const std::string& label) {
  if (qx::Music* p_music = resources().getMusic(label)) p_music->stop();
}

void setMusicVolume(const std::string& label, float percent) {
  if (qx::Music* p_music = resources().getMusic(label)) p_music->setVolume(percent);
}
