// A short sound effect, decoded whole into memory when loaded, with the label the resource
// manager finds it by. The Sound owns its buffer and the player that plays it; both are made on
// the first successful load and kept for later loads into the same object. On a machine without
// a sound device neither is ever made: files are still read and checked, and playing is silent.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace sf {
class Sound;
class SoundBuffer;
}  // namespace sf

namespace qx {

class Sound {
 public:
  Sound();
  ~Sound();
  // The player points at this object's own buffer, so a Sound stays where it was made.
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Decodes the file (WAV, OGG, FLAC or MP3) into the buffer and points the player at it.
  // -1, without a log line, when the file is not playable audio; the buffer then keeps what
  // it held. Data that ends inside a sample frame is cut back to the last whole frame. Without
  // a sound device the file is decoded and checked all the same, and the samples let go.
  [[nodiscard]] int loadSound(std::string file_name);

  // Starts the sound from the beginning (or keeps it going) and then sets its looping.
  // Does nothing beyond its log line and cue when nothing was loaded or there is no device.
  void play(bool loop);
  void stop();

  std::string getLabel() const { return m_label; }
  void setLabel(std::string new_label) { m_label = std::move(new_label); }

  // For inspection: the decoded samples and the player; none before the first load, and none at
  // all without a sound device.
  const sf::SoundBuffer* getSoundBuffer() const { return m_p_sound_buffer.get(); }
  const sf::Sound* getPlayer() const { return m_p_sound.get(); }

 private:
  std::unique_ptr<sf::SoundBuffer> m_p_sound_buffer;
  // Declared after the buffer it plays, so that it goes first.
  std::unique_ptr<sf::Sound> m_p_sound;
  std::string m_label;
};

}  // namespace qx
