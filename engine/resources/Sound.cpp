#include "engine/resources/Sound.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>

#include <algorithm>
#include <new>
#include <vector>

#include "engine/core/LogManager.h"
#include "engine/resources/AudioCue.h"
#include "engine/resources/Mp3Reader.h"
#include "engine/resources/audioDevice.h"
#include "engine/resources/audioFiles.h"

namespace qx {

namespace {

// Samples decoded at a time. A header's sample count is believed only as far as samples come:
// a few bytes claiming gigabytes must not get them.
const sf::Uint64 PIECE_SAMPLES = 1 << 16;

// Decodes every whole sample frame the file announces; false when fewer come. A WAV file's data
// can end inside a frame: that last part is left out, since OpenAL refuses a whole buffer that
// is not made of whole frames.
bool decodeAll(sf::InputSoundFile& file, std::vector<sf::Int16>& samples) {
  const sf::Uint64 count = file.getSampleCount() - file.getSampleCount() % file.getChannelCount();
  while (samples.size() < count) {
    size_t at = samples.size();
    samples.resize(at + std::min(PIECE_SAMPLES, count - at));
    sf::Uint64 got = file.read(samples.data() + at, samples.size() - at);
    samples.resize(at + got);
    if (got == 0) return false;
  }
  return true;
}

}  // namespace

Sound::Sound() : m_label("[Undefined]") {}

Sound::~Sound() = default;

int Sound::loadSound(std::string file_name) {
  Mp3Reader::ensureRegistered();
  if (audioFileFormat(file_name) == AudioFormat::NONE) return -1;
  // Decoded apart from the buffer, which SFML would empty on a failed load even when it held
  // the samples of an earlier one.
  sf::InputSoundFile file;
  std::vector<sf::Int16> samples;
  if (!file.openFromFile(file_name) ||
      !isPlayableAudio(file.getChannelCount(), file.getSampleRate(), file.getSampleCount()) ||
      !decodeAll(file, samples))
    return -1;
  if (!audioDeviceOpens()) return 0;
  if (!m_p_sound_buffer) m_p_sound_buffer = std::make_unique<sf::SoundBuffer>();
  if (!m_p_sound_buffer->loadFromSamples(samples.data(), samples.size(), file.getChannelCount(),
                                         file.getSampleRate()))
    return -1;
  if (m_p_sound) {
    m_p_sound->setBuffer(*m_p_sound_buffer);
    return 0;
  }
  m_p_sound.reset(new (std::nothrow) sf::Sound(*m_p_sound_buffer));
  if (!m_p_sound) {
    LogManager::getInstance().writeLog("Sound::loadSound(): Error! Cannot allocate m_p_sound.");
    return -1;
  }
  return 0;
}

void Sound::play(bool loop) {
  LogManager::getInstance().writeLog(LOG_DETAIL, "Sound::play(): Playing sound.");
  announceAudioCue(AudioCue::SOUND_PLAY, m_label, loop);
  if (!m_p_sound) return;
  m_p_sound->play();
  m_p_sound->setLoop(loop);
}

void Sound::stop() {
  announceAudioCue(AudioCue::SOUND_STOP, m_label);
  if (m_p_sound) m_p_sound->stop();
}

}  // namespace qx
