#include "engine/resources/Music.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/Music.hpp>
#include <algorithm>
#include <string>

#include "engine/core/LogManager.h"
#include "engine/resources/AudioCue.h"
#include "engine/resources/Mp3Reader.h"
#include "engine/resources/audioDevice.h"
#include "engine/resources/audioFiles.h"

namespace qx {

namespace {

// Whether the file decodes to playable audio whose last sample frame, as the decoder announces
// it, is really there. A stream cannot leave out a part frame at the end of a WAV file's data,
// as a sound does, nor tell that a file stops short of its header: OpenAL would refuse the
// whole last second of it, which for a short piece is all of it.
bool isPlayableMusic(const std::string& file_name) {
  sf::InputSoundFile trial;
  if (!trial.openFromFile(file_name)) return false;
  const unsigned int channels = trial.getChannelCount();
  const sf::Uint64 count = trial.getSampleCount();
  if (!isPlayableAudio(channels, trial.getSampleRate(), count) || count % channels != 0)
    return false;
  sf::Int16 last[2];
  trial.seek(count - channels);
  return trial.read(last, channels) == channels;
}

}  // namespace

Music::Music()
    : m_loaded(false), m_status(Status::STOPPED), m_loop(false), m_label("[Undefined]") {}

Music::~Music() = default;

int Music::loadMusic(std::string file_name) {
  Mp3Reader::ensureRegistered();
  if (audioFileFormat(file_name) == AudioFormat::NONE) return -1;
  // The file is tried on a decoder of its own first. The stream closes what it had as soon as
  // it opens another file, and once open it seeks whenever it stops, which a decoder without
  // channels cannot do; so it only ever gets a file known to be playable.
  if (!isPlayableMusic(file_name)) return -1;
  m_status = Status::STOPPED;
  if (!audioDeviceOpens()) {
    m_loaded = true;
    return 0;
  }
  if (!m_p_music) {
    m_p_music = std::make_unique<sf::Music>();
    m_p_music->setVolume(m_volume);
  }
  m_loaded = m_p_music->openFromFile(file_name);
  return m_loaded ? 0 : -1;
}

void Music::play(bool loop) {
  LogManager::getInstance().writeLog(LOG_DETAIL, "Music::play(): Playing music.");
  announceAudioCue(AudioCue::MUSIC_PLAY, m_label, loop);
  if (!m_loaded) return;
  m_status = Status::PLAYING;
  m_loop = loop;
  if (!m_p_music) return;
  // The stream's thread reads ahead as soon as it starts: a piece shorter than that read-ahead
  // would reach its end, and stop, before looping set after play() took effect. Setting it
  // before as well closes that window.
  m_p_music->setLoop(loop);
  m_p_music->play();
  m_p_music->setLoop(loop);
}

void Music::setVolume(float percent) {
  m_volume = std::clamp(percent, 0.0f, 100.0f);
  if (m_p_music) m_p_music->setVolume(m_volume);
}

void Music::pause() {
  LogManager::getInstance().writeLog(LOG_DETAIL, "Music::pause(): Pausing music.");
  announceAudioCue(AudioCue::MUSIC_PAUSE, m_label);
  // As a stream does: only what plays pauses.
  if (m_status == Status::PLAYING) m_status = Status::PAUSED;
  if (m_p_music) m_p_music->pause();
}

void Music::stop() {
  LogManager::getInstance().writeLog(LOG_DETAIL, "Music::stop(): Stopping music.");
  announceAudioCue(AudioCue::MUSIC_STOP, m_label);
  m_status = Status::STOPPED;
  if (m_p_music) m_p_music->stop();
}

Music::Status Music::getStatus() const {
  if (!m_p_music) return m_status;
  switch (m_p_music->getStatus()) {
    case sf::Music::Playing:
      return Status::PLAYING;
    case sf::Music::Paused:
      return Status::PAUSED;
    default:
      return Status::STOPPED;
  }
}

bool Music::getLoop() const {
  return m_p_music ? m_p_music->getLoop() : m_loop;
}

}  // namespace qx
