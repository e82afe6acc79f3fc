// Sends OpenAL Soft's mixed output to a WAV file through its "wave" backend, so that a test can
// hear what the engine played. Create it first in a test, before anything touches audio: OpenAL
// Soft reads its configuration once per process, when the first device opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"

namespace qxtest {

// Interleaved samples scaled to -1..1, with their format.
struct WaveData {
  unsigned int rate = 0;
  unsigned int channels = 0;
  std::vector<float> samples;

  size_t frames() const { return channels ? samples.size() / channels : 0; }
  float at(size_t frame, unsigned int channel) const { return samples[frame * channels + channel]; }
  // The largest magnitude in one channel over frames [from, to).
  float peak(unsigned int channel, size_t from, size_t to) const;
  // Root mean square of one channel over frames [from, to).
  float rms(unsigned int channel, size_t from, size_t to) const;
  // Rising zero crossings per second in one channel over frames [from, to): a tone's frequency.
  double frequency(unsigned int channel, size_t from, size_t to) const;
};

class WaveCapture {
 public:
  // Writes the configuration file and points ALSOFT_CONF at it; drops ALSOFT_DRIVERS, which
  // would override the backend it names.
  WaveCapture();
  ~WaveCapture();

  const std::string& path() const { return m_wave_path; }
  // How many sample frames the device has written so far (as far as the file shows: the
  // writer buffers a few milliseconds). 0 before the device opens.
  size_t framesWritten() const;
  // Reads the file. Complete only once every SFML audio object is gone, which closes the device.
  // False when there is no file or its format is not one OpenAL Soft writes.
  bool read(WaveData& data) const;

 private:
  // Where the samples start in the file, with the size of one frame; false without a header.
  bool readHeader(size_t& data_offset, size_t& frame_bytes, uint16_t& format, uint16_t& bits,
                  WaveData& data) const;

  TempDir m_dir;
  std::string m_wave_path;
};

}  // namespace qxtest
