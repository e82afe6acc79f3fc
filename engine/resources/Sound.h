// A short sound effect, decoded whole into memory when loaded, with the label the resource
// manager finds it by. The Sound owns its buffer and the player that plays it; the player is
// made on the first successful load and kept for later loads into the same object.
// Also here: what Sound and Music both ask of a file before they take it for audio.
#pragma once

#include <memory>

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Config.hpp>
#include <string>
#include <utility>

namespace qx {

// The audio formats the engine reads, each known by its own first bytes.
enum class AudioFormat { NONE, WAV, OGG, FLAC, MP3 };

// The format of the file by its signature: "RIFF" and "WAVE" with a format chunk ahead of the
// data, "OggS", "fLaC" (also after an ID3v2 tag) or an MP3 frame header. NONE for bytes of no
// such format, and for anything but a regular file: SFML's decoders wait for good on a
// directory or a pipe.
AudioFormat audioFileFormat(const std::string& file_name);

// Whether what a decoder found is something the engine plays: one or two channels, a rate
// audio is recorded at (1 kHz to 384 kHz), and at least one whole sample frame.
bool isPlayableAudio(unsigned int channel_count, unsigned int sample_rate, sf::Uint64 sample_count);

class Sound {
 public:
  Sound();
  ~Sound();
  // The player points at this object's own buffer, so a Sound stays where it was made.
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Decodes the file (WAV, OGG, FLAC or MP3) into the buffer and points the player at it.
  // -1, without a log line, when the file is not playable audio; the buffer then keeps what
  // it held. Data that ends inside a sample frame is cut back to the last whole frame.
  int loadSound(std::string file_name);

  // Starts the sound from the beginning (or keeps it going) and then sets its looping.
  // Does nothing beyond its log line when nothing was loaded.
  void play(bool loop);
  void stop();

  std::string getLabel() const { return m_label; }
  void setLabel(std::string new_label) { m_label = std::move(new_label); }

  // For inspection: the decoded samples and the player (none before the first load).
  const sf::SoundBuffer& getSoundBuffer() const { return m_sound_buffer; }
  const sf::Sound* getPlayer() const { return m_p_sound.get(); }

 private:
  sf::SoundBuffer m_sound_buffer;
  // Declared after the buffer it plays, so that it goes first.
  std::unique_ptr<sf::Sound> m_p_sound;
  std::string m_label;
};

}  // namespace qx
