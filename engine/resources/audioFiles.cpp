#include "engine/resources/audioFiles.h"

#include <SFML/System/FileInputStream.hpp>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/resources/Mp3Reader.h"

namespace qx {

namespace {

const unsigned int MIN_SAMPLE_RATE = 1000;
const unsigned int MAX_SAMPLE_RATE = 384000;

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
                     std::uint64_t sample_count) {
  return (channel_count == 1 || channel_count == 2) && sample_rate >= MIN_SAMPLE_RATE &&
         sample_rate <= MAX_SAMPLE_RATE && sample_count >= channel_count;
}

}  // namespace qx
