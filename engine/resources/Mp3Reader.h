// Lets SFML's audio module read MP3 files: a sound-file reader built on libmpg123, registered
// with SFML's sound-file factory. Sound and Music register it before their first load, so
// sf::SoundBuffer and sf::Music open MP3 files like the formats SFML reads itself.
#pragma once

#include <SFML/Audio/SoundFileReader.hpp>
#include <SFML/Config.hpp>

struct mpg123_handle_struct;

namespace qx {

class Mp3Reader : public sf::SoundFileReader {
 public:
  // Registers the reader with SFML's factory, once per program; later calls do nothing.
  static void ensureRegistered();

  // Whether the stream starts like an MP3 file: an optional ID3v2 tag, then a Layer III frame
  // header, followed (when the file is long enough) by a second header of the same stream.
  static bool check(sf::InputStream& stream);
  // The bytes an ID3v2 tag takes at the start of the stream (footer included): 0 without a
  // tag, -1 when the tag's header is malformed. Other formats may carry such a tag too.
  static sf::Int64 tagLength(sf::InputStream& stream);

  Mp3Reader() = default;
  ~Mp3Reader() override;
  Mp3Reader(const Mp3Reader&) = delete;
  Mp3Reader& operator=(const Mp3Reader&) = delete;

  // Opens the stream, counts its frames and fills in the format and the sample count (all
  // channels together, encoder delay and padding removed). False when it is not decodable.
  bool open(sf::InputStream& stream, Info& info) override;
  // Moves to a sample offset (all channels together), rounded down to a whole sample frame.
  // At or past the end, or where the decoder cannot get to the offset, reads give nothing.
  void seek(sf::Uint64 sample_offset) override;
  // Decodes up to max_count 16-bit samples; returns how many were written.
  sf::Uint64 read(sf::Int16* p_samples, sf::Uint64 max_count) override;

 private:
  void close();
  // Decodes and drops samples until the position reaches `target`; false if the stream ends.
  bool skipTo(sf::Uint64 target);

  mpg123_handle_struct* m_p_handle = nullptr;
  unsigned int m_channel_count = 0;
  sf::Uint64 m_sample_count = 0;  // what open() reported; read() never goes beyond it
  sf::Uint64 m_position = 0;      // the next sample read() writes
};

}  // namespace qx
