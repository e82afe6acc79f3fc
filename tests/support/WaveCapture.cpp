/*
 * Has OpenAL Soft mix into a WAV file, reads that file back as floats and measures them. The
 * constructor writes the configuration and sets the environment; framesWritten() and read() then
 * open the file anew and go through readHeader(), which walks the chunks to the samples and
 * reports their offset, frame size and encoding. read() decodes from there into interleaved
 * samples, and peak(), rms() and frequency() scan one channel of them, clipping the range to the
 * frames present.
 */
#include "tests/support/WaveCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qxtest {

namespace {

const uint16_t FORMAT_PCM = 1;
const uint16_t FORMAT_FLOAT = 3;
const uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

uint16_t le16(const unsigned char* p_b) {
  // Built from single bytes, so host byte order and alignment play no part: 0x44 0xAC gives
  // 0xAC44, which is 44100.
  return static_cast<uint16_t>(p_b[0] | p_b[1] << 8);
}

uint32_t le32(const unsigned char* p_b) {
  return static_cast<uint32_t>(le16(p_b)) | static_cast<uint32_t>(le16(p_b + 2)) << 16;
}

// One sample of the given encoding, scaled to -1..1.
float decodeSample(const unsigned char* p_b, uint16_t format, uint16_t bits) {
  if (format == FORMAT_FLOAT) {
    uint32_t raw = le32(p_b);
    float value;
    std::memcpy(&value, &raw, sizeof value);
    return value;
  }
  // Eight-bit WAV samples are unsigned with silence at 128, so 0 gives -1 and 255 gives 127/128;
  // the wider ones are signed.
  if (bits == 8) return (static_cast<int>(p_b[0]) - 128) / 128.0f;
  if (bits == 16) return static_cast<int16_t>(le16(p_b)) / 32768.0f;
  return static_cast<int32_t>(le32(p_b)) / 2147483648.0f;
}

}  // namespace

float WaveData::peak(unsigned int channel, size_t from, size_t to) const {
  float largest = 0;
  for (size_t f = from; f < to && f < frames(); f++)
    largest = std::max(largest, std::fabs(at(f, channel)));
  return largest;
}

float WaveData::rms(unsigned int channel, size_t from, size_t to) const {
  double sum = 0;
  size_t n = 0;
  for (size_t f = from; f < to && f < frames(); f++, n++)
    sum += static_cast<double>(at(f, channel)) * at(f, channel);
  // n counts the frames really visited, so a range clipped at the end divides by what was summed,
  // and an empty one gives 0.
  return n ? static_cast<float>(std::sqrt(sum / n)) : 0;
}

double WaveData::frequency(unsigned int channel, size_t from, size_t to) const {
  to = std::min(to, frames());
  int rises = 0;
  // Zero counts as risen, so -0.1, 0, 0.1 is one rise, not two. With 22 rises over 2205 frames at
  // 44100 Hz the result is 440.
  for (size_t f = from + 1; f < to; f++) rises += at(f - 1, channel) < 0 && at(f, channel) >= 0;
  return to > from ? static_cast<double>(rises) * rate / static_cast<double>(to - from) : 0;
}

WaveCapture::WaveCapture() : m_wave_path(m_dir.path() + "/out.wav") {
  std::string conf =
      m_dir.write("alsoft.conf", "[general]\ndrivers=wave\n[wave]\nfile=" + m_wave_path + "\n");
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  unsetenv("ALSOFT_DRIVERS");
}

WaveCapture::~WaveCapture() {
  unsetenv("ALSOFT_CONF");
}

bool WaveCapture::readHeader(size_t& data_offset, size_t& frame_bytes, uint16_t& format,
                             uint16_t& bits, WaveData& data) const {
  std::ifstream in(m_wave_path, std::ios::binary);
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return false;
  bool have_format = false;
  unsigned char chunk[8];
  while (in.read(reinterpret_cast<char*>(chunk), 8)) {
    uint32_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      // The samples start right after this chunk's 8-byte header. A data chunk met before a usable
      // format fails.
      data_offset = static_cast<size_t>(in.tellg());
      return have_format;
    }
    std::vector<unsigned char> body(size);
    if (!in.read(reinterpret_cast<char*>(body.data()), size)) return false;
    if (std::memcmp(chunk, "fmt ", 4) != 0 || size < 16) continue;
    format = le16(&body[0]);
    data.channels = le16(&body[2]);
    data.rate = le32(&body[4]);
    frame_bytes = le16(&body[12]);
    bits = le16(&body[14]);
    // The extensible header names the real encoding in the first two bytes of its sub-format.
    if (format == FORMAT_EXTENSIBLE && size >= 40) format = le16(&body[24]);
    bool known = (format == FORMAT_PCM && (bits == 8 || bits == 16 || bits == 32)) ||
                 (format == FORMAT_FLOAT && bits == 32);
    // Stereo 16-bit must give 4-byte frames. The check also rules out a zero frame size, by which
    // both callers divide.
    have_format = known && data.channels > 0 && frame_bytes == data.channels * bits / 8;
  }
  return false;
}

size_t WaveCapture::framesWritten() const {
  size_t data_offset = 0, frame_bytes = 0;
  uint16_t format = 0, bits = 0;
  WaveData data;
  std::error_code error;
  uintmax_t size = std::filesystem::file_size(m_wave_path, error);
  // The size was taken before the header was read, so a growing file could give an offset beyond
  // it; the subtraction must not wrap.
  if (error || !readHeader(data_offset, frame_bytes, format, bits, data) || size < data_offset)
    return 0;
  return (size - data_offset) / frame_bytes;
}

bool WaveCapture::read(WaveData& data) const {
  size_t data_offset = 0, frame_bytes = 0;
  uint16_t format = 0, bits = 0;
  data = WaveData();
  if (!readHeader(data_offset, frame_bytes, format, bits, data)) return false;
  // The samples run to the end of the file: the writer fills in the chunk's size only when
  // the device closes.
  std::ifstream in(m_wave_path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(data_offset));
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  size_t sample_bytes = bits / 8;
  // Drops a partly written last frame: 10 bytes of 4-byte stereo frames give 2 frames, 4 samples.
  size_t count = bytes.size() / frame_bytes * data.channels;
  data.samples.resize(count);
  for (size_t i = 0; i < count; i++)
    data.samples[i] = decodeSample(&bytes[i * sample_bytes], format, bits);
  return true;
}

}  // namespace qxtest
