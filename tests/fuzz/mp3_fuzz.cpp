// The MP3 reader on its own, on bytes in memory: check(), open(), a read to the end, and seeks
// inside the stream, to its end and past it, each followed by a read. Whatever open() accepts
// must keep the promises SFML relies on: one or two channels at a real rate, whole sample
// frames, never more samples than the count open() reported, none after a seek to the end.
// The last eight bytes of the input choose the seek targets, so the fuzzer steers them too.
//
// Seeds (corpus/mp3): short pieces of the game's sounds, cut whole or decoded with lame and
// re-encoded at other rates and channel layouts, with and without an ID3v2 tag or LAME tag.
#include <SFML/System/MemoryInputStream.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/resources/Mp3Reader.h"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "mp3_fuzz: %s\n", what);
  std::abort();
}

// Reads from where the reader is to the end, in pieces of an odd size that is not a whole
// number of frames; returns how many samples came.
sf::Uint64 readToEnd(qx::Mp3Reader& reader, unsigned int channels, sf::Uint64 limit) {
  std::vector<sf::Int16> buffer(4099);
  sf::Uint64 total = 0;
  for (;;) {
    sf::Uint64 got = reader.read(buffer.data(), buffer.size());
    require(got <= buffer.size(), "read() wrote more than it was given room for");
    require(got % channels == 0, "read() returned part of a sample frame");
    total += got;
    require(total <= limit, "read() went beyond the sample count open() reported");
    if (got == 0) return total;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sf::MemoryInputStream stream;
  stream.open(data, size);
  qx::Mp3Reader::check(stream);  // open() must cope whatever check() says

  qx::Mp3Reader reader;
  sf::SoundFileReader::Info info{};
  if (!reader.open(stream, info)) return 0;
  const unsigned int channels = info.channelCount;
  const sf::Uint64 count = info.sampleCount;
  require(channels == 1 || channels == 2, "open() accepted a channel count SFML cannot play");
  require(info.sampleRate >= 8000 && info.sampleRate <= 48000, "open() gave no MP3 sample rate");
  require(count > 0 && count % channels == 0, "open() gave a sample count of part frames");

  readToEnd(reader, channels, count);

  std::uint64_t choice = 0;
  if (size >= 8) std::memcpy(&choice, data + size - 8, 8);
  const sf::Uint64 targets[] = {count,
                                count + channels,
                                count + (choice & 0xFFFF),
                                choice % (count + 1),
                                0,
                                sf::Uint64(-1) - (choice & 0xFF)};
  for (sf::Uint64 target : targets) {
    reader.seek(target);
    sf::Uint64 left = target >= count ? 0 : count - target / channels * channels;
    sf::Uint64 got = readToEnd(reader, channels, left);
    if (target >= count) require(got == 0, "samples came after a seek to or past the end");
  }
  return 0;
}
