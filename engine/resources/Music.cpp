#include "engine/resources/Music.h"

#include <SFML/Audio/InputSoundFile.hpp>

#include "engine/core/LogManager.h"
#include "engine/resources/Mp3Reader.h"
#include "engine/resources/Sound.h"

namespace qx {

Music::Music() : m_label("[Undefined]") {}

int Music::loadMusic(std::string file_name) {
  Mp3Reader::ensureRegistered();
  if (audioFileFormat(file_name) == AudioFormat::NONE) return -1;
  // The file is tried on a decoder of its own first. The stream closes what it had as soon as
  // it opens another file, and once open it seeks whenever it stops, which a decoder without
  // channels cannot do; so it only ever gets a file known to be playable. That includes whole
  // sample frames: a stream cannot leave out the end of a WAV file's data that stops inside a
  // frame (as a sound does), and OpenAL would refuse the whole last second of it.
  {
    sf::InputSoundFile trial;
    if (!trial.openFromFile(file_name) ||
        !isPlayableAudio(trial.getChannelCount(), trial.getSampleRate(), trial.getSampleCount()) ||
        trial.getSampleCount() % trial.getChannelCount() != 0)
      return -1;
  }
  return m_music.openFromFile(file_name) ? 0 : -1;
}

void Music::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Music::play(): Playing music.");
  // SFML complains on standard error when asked to play a stream that was never opened.
  if (m_music.getChannelCount() == 0) return;
  // The stream's thread reads ahead as soon as it starts: a piece shorter than that read-ahead
  // would reach its end, and stop, before looping set after play() took effect. Setting it
  // before as well closes that window.
  m_music.setLoop(loop);
  m_music.play();
  m_music.setLoop(loop);
}

void Music::pause() {
  LogManager::getInstance().writeLog(5, "Music::pause(): Pausing music.");
  m_music.pause();
}

void Music::stop() {
  LogManager::getInstance().writeLog(5, "Music::stop(): Stopping music.");
  m_music.stop();
}

}  // namespace qx
