#include "engine/resources/Mp3Reader.h"

#include <mpg123.h>
#include <SFML/Audio/SoundFileFactory.hpp>
#include <SFML/System/InputStream.hpp>

#include <algorithm>
#include <array>
#include <cstdio>

namespace qx {

namespace {

// libmpg123 reads through these, so that SFML's file, memory and custom streams all work.
mpg123_ssize_t readStream(void* p_stream, void* p_buffer, size_t bytes) {
  sf::Int64 got = static_cast<sf::InputStream*>(p_stream)->read(p_buffer, bytes);
  return got < 0 ? -1 : static_cast<mpg123_ssize_t>(got);
}

off_t seekStream(void* p_stream, off_t offset, int whence) {
  sf::InputStream* p_in = static_cast<sf::InputStream*>(p_stream);
  sf::Int64 base = 0;
  if (whence == SEEK_CUR)
    base = p_in->tell();
  else if (whence == SEEK_END)
    base = p_in->getSize();
  else if (whence != SEEK_SET)
    return -1;
  if (base < 0 || base + offset < 0) return -1;
  return static_cast<off_t>(p_in->seek(base + offset));
}

// The fields of a Layer III frame header that check() compares between two frames.
struct FrameHeader {
  int version;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  int rate_index;
  int length;  // bytes, header included; 0 for free-format frames
};

// Reads a Layer III frame header; false when the four bytes are not one.
bool parseFrameHeader(const unsigned char* p_b, FrameHeader& header) {
  static const int KBPS_V1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                  112, 128, 160, 192, 224, 256, 320, -1};
  static const int KBPS_V2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1};
  static const int RATES_V1[3] = {44100, 48000, 32000};
  if (p_b[0] != 0xFF || (p_b[1] & 0xE0) != 0xE0) return false;
  int version = (p_b[1] >> 3) & 3;
  int layer = (p_b[1] >> 1) & 3;
  int bitrate_index = p_b[2] >> 4;
  int rate_index = (p_b[2] >> 2) & 3;
  if (version == 1 || layer != 1 || bitrate_index == 15 || rate_index == 3 || (p_b[3] & 3) == 2)
    return false;
  int rate = RATES_V1[rate_index] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  int kbps = version == 3 ? KBPS_V1[bitrate_index] : KBPS_V2[bitrate_index];
  int slots = version == 3 ? 144 : 72;
  int padding = (p_b[2] >> 1) & 1;
  header = {version, rate_index, kbps == 0 ? 0 : slots * kbps * 1000 / rate + padding};
  return true;
}

// Reads exactly `count` bytes at `offset`.
bool readAt(sf::InputStream& stream, sf::Int64 offset, unsigned char* p_out, sf::Int64 count) {
  return stream.seek(offset) == offset && stream.read(p_out, count) == count;
}

}  // namespace

void Mp3Reader::ensureRegistered() {
  [[maybe_unused]] static const bool registered = [] {
#if MPG123_API_VERSION < 46
    // Older libmpg123 needs its tables built once before the first handle.
    if (mpg123_init() != MPG123_OK) return false;
#endif
    sf::SoundFileFactory::registerReader<Mp3Reader>();
    return true;
  }();
}

sf::Int64 Mp3Reader::tagLength(sf::InputStream& stream) {
  std::array<unsigned char, 10> head{};
  if (!readAt(stream, 0, head.data(), 3) || head[0] != 'I' || head[1] != 'D' || head[2] != '3')
    return 0;
  // ID3v2: version 2 to 4, then a "syncsafe" size of seven bits per byte.
  if (!readAt(stream, 0, head.data(), 10) || head[3] < 2 || head[3] > 4 || head[4] == 0xFF)
    return -1;
  if ((head[6] | head[7] | head[8] | head[9]) & 0x80) return -1;
  sf::Int64 size = (head[6] << 21) | (head[7] << 14) | (head[8] << 7) | head[9];
  bool has_footer = head[5] & 0x10;
  return 10 + size + (has_footer ? 10 : 0);
}

bool Mp3Reader::check(sf::InputStream& stream) {
  sf::Int64 frame_at = tagLength(stream);
  unsigned char bytes[4];
  FrameHeader first{};
  if (frame_at < 0 || !readAt(stream, frame_at, bytes, 4) || !parseFrameHeader(bytes, first))
    return false;
  // A file that ends before a second frame is judged by its first header; open() decides.
  FrameHeader second{};
  if (first.length == 0 || !readAt(stream, frame_at + first.length, bytes, 4)) return true;
  return parseFrameHeader(bytes, second) && second.version == first.version &&
         second.rate_index == first.rate_index;
}

Mp3Reader::~Mp3Reader() {
  close();
}

void Mp3Reader::close() {
  if (m_p_handle) mpg123_delete(m_p_handle);  // closes the stream too
  m_p_handle = nullptr;
  m_channel_count = 0;
  m_sample_count = 0;
  m_position = 0;
}

bool Mp3Reader::open(sf::InputStream& stream, Info& info) {
  close();
  int error = MPG123_OK;
  m_p_handle = mpg123_new(nullptr, &error);
  if (!m_p_handle) return false;
  // Gapless decoding drops the encoder's delay and padding (from the LAME tag), so that a
  // looped piece has no silence at the seam. Quiet: SFML reports failures its own way.
  mpg123_param(m_p_handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  // SFML takes 16-bit samples; accept any rate and either channel layout.
  const long* p_rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&p_rates, &rate_count);
  mpg123_format_none(m_p_handle);
  for (size_t i = 0; i < rate_count; i++)
    mpg123_format(m_p_handle, p_rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

  long rate = 0;
  int channels = 0;
  int encoding = 0;
  // The scan reads every frame header once, so that the length is exact even without a LAME
  // tag, and is what is really there when the file was cut short.
  if (mpg123_replace_reader_handle(m_p_handle, readStream, seekStream, nullptr) != MPG123_OK ||
      stream.seek(0) != 0 || mpg123_open_handle(m_p_handle, &stream) != MPG123_OK ||
      mpg123_scan(m_p_handle) != MPG123_OK ||
      mpg123_getformat(m_p_handle, &rate, &channels, &encoding) != MPG123_OK) {
    close();
    return false;
  }
  // Keep that format for the whole stream: a frame that changed it would end decoding.
  mpg123_format_none(m_p_handle);
  mpg123_format(m_p_handle, rate, channels, encoding);
  off_t length = mpg123_length(m_p_handle);
  if (length <= 0 || channels < 1 || channels > 2) {
    close();
    return false;
  }
  m_channel_count = static_cast<unsigned int>(channels);
  m_sample_count = static_cast<sf::Uint64>(length) * m_channel_count;
  info.channelCount = m_channel_count;
  info.sampleRate = static_cast<unsigned int>(rate);
  info.sampleCount = m_sample_count;
  return true;
}

void Mp3Reader::seek(sf::Uint64 sample_offset) {
  if (!m_p_handle) return;
  // At or past the end there is nothing left to read, and asking the decoder would not say so
  // reliably: in a corrupt stream it can land frames before the end.
  if (sample_offset >= m_sample_count) {
    m_position = m_sample_count;
    return;
  }
  off_t frame = static_cast<off_t>(sample_offset / m_channel_count);
  off_t at = mpg123_seek(m_p_handle, frame, SEEK_SET);
  // Where the decoder is after a failed seek is unknown: read nothing rather than the wrong part.
  // In a stream whose frames disagree it can also land short of the target; decoding up to the
  // target brings it where the caller asked to be.
  m_position = m_sample_count;
  if (at < 0 || at > frame) return;
  m_position = static_cast<sf::Uint64>(at) * m_channel_count;
  if (!skipTo(static_cast<sf::Uint64>(frame) * m_channel_count)) m_position = m_sample_count;
}

bool Mp3Reader::skipTo(sf::Uint64 target) {
  std::array<sf::Int16, 4608> scrap;  // two stereo MPEG-1 frames
  while (m_position < target) {
    sf::Uint64 wanted = std::min<sf::Uint64>(scrap.size(), target - m_position);
    if (read(scrap.data(), wanted) == 0) return false;
  }
  return true;
}

sf::Uint64 Mp3Reader::read(sf::Int16* p_samples, sf::Uint64 max_count) {
  if (!m_p_handle || m_position >= m_sample_count) return 0;
  sf::Uint64 wanted = std::min(max_count, m_sample_count - m_position);
  wanted -= wanted % m_channel_count;  // whole sample frames only
  sf::Uint64 done = 0;
  int idle_calls = 0;
  while (done < wanted && idle_calls < 3) {
    size_t bytes = 0;
    int result = mpg123_read(m_p_handle, reinterpret_cast<unsigned char*>(p_samples + done),
                             (wanted - done) * sizeof(sf::Int16), &bytes);
    done += bytes / sizeof(sf::Int16);
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
      break;  // the end of the stream, or an error
    idle_calls = bytes == 0 ? idle_calls + 1 : 0;
  }
  m_position += done;
  return done;
}

}  // namespace qx
