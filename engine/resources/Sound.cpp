#include "engine/resources/Sound.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/System/FileInputStream.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "engine/core/LogManager.h"
#include "engine/resources/Mp3Reader.h"

namespace qx {

namespace {

const unsigned int MIN_SAMPLE_RATE = 1000;
const unsigned int MAX_SAMPLE_RATE = 384000;

// Samples decoded at a time. A header's sample count is believed only as far as samples come:
// a few bytes claiming gigabytes must not get them.
const sf::Uint64 PIECE_SAMPLES = 1 << 16;

// Whether `count` bytes at `offset` in the stream are exactly `p_tag`.
bool hasTagAt(sf::InputStream& stream, sf::Int64 offset, const char* p_tag, sf::Int64 count) {
  char bytes[4];
  return offset >= 0 && count <= 4 && stream.seek(offset) == offset &&
         stream.read(bytes, count) == count && std::memcmp(bytes, p_tag, count) == 0;
}

// Whether the WAV file's chunks, walked as SFML's reader walks them (each chunk's size taken as
// it stands), bring a format chunk before the data chunk. The reader divides the data's size
// by the sample size the format chunk gives, which is zero until one has been read.
bool wavFormatBeforeData(sf::InputStream& stream) {
  const sf::Int64 size = stream.getSize();
  sf::Int64 at = 12;  // after "RIFF", the file's size and "WAVE"
  while (at + 8 <= size) {
    unsigned char head[8];
    if (stream.seek(at) != at || stream.read(head, 8) != 8) return false;
    if (std::memcmp(head, "fmt ", 4) == 0) return true;
    if (std::memcmp(head, "data", 4) == 0) return false;
    at += 8 + (head[4] | head[5] << 8 | head[6] << 16 | static_cast<sf::Int64>(head[7]) << 24);
  }
  return false;
}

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

AudioFormat audioFileFormat(const std::string& file_name) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file_name, error)) return AudioFormat::NONE;
  sf::FileInputStream stream;
  if (!stream.open(file_name)) return AudioFormat::NONE;
  if (hasTagAt(stream, 0, "RIFF", 4) && hasTagAt(stream, 8, "WAVE", 4))
    return wavFormatBeforeData(stream) ? AudioFormat::WAV : AudioFormat::NONE;
  if (hasTagAt(stream, 0, "OggS", 4)) return AudioFormat::OGG;
  // FLAC's own decoder steps over an ID3v2 tag, as MP3 decoders do.
  if (hasTagAt(stream, Mp3Reader::tagLength(stream), "fLaC", 4)) return AudioFormat::FLAC;
  return Mp3Reader::check(stream) ? AudioFormat::MP3 : AudioFormat::NONE;
}

bool isPlayableAudio(unsigned int channel_count, unsigned int sample_rate,
                     sf::Uint64 sample_count) {
  return (channel_count == 1 || channel_count == 2) && sample_rate >= MIN_SAMPLE_RATE &&
         sample_rate <= MAX_SAMPLE_RATE && sample_count >= channel_count;
}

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
      !decodeAll(file, samples) ||
      !m_sound_buffer.loadFromSamples(samples.data(), samples.size(), file.getChannelCount(),
                                      file.getSampleRate()))
    return -1;
  if (m_p_sound) {
    m_p_sound->setBuffer(m_sound_buffer);
    return 0;
  }
  m_p_sound.reset(new (std::nothrow) sf::Sound(m_sound_buffer));
  if (!m_p_sound) {
    LogManager::getInstance().writeLog("Sound::loadSound(): Error! Cannot allocate m_p_sound.");
    return -1;
  }
  return 0;
}

void Sound::play(bool loop) {
  LogManager::getInstance().writeLog(5, "Sound::play(): Playing sound.");
  if (!m_p_sound) return;
  m_p_sound->play();
  m_p_sound->setLoop(loop);
}

void Sound::stop() {
  if (m_p_sound) m_p_sound->stop();
}

}  // namespace qx
