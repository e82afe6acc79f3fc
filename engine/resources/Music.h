// A long piece of music, streamed from its file while it plays, with the label the resource
// manager finds it by. The Music owns the stream, made on the first successful load, which keeps
// the file open. On a machine without a sound device no stream is ever made: files are still
// read and checked, and the Music keeps its own playing, paused or stopped state in silence.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace sf {
class Music;
}  // namespace sf

namespace qx {

class Music {
 public:
  enum class Status { STOPPED, PAUSED, PLAYING };

  Music();
  ~Music();
  // The stream keeps its file open and plays on a thread of its own: not copied or moved.
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  // Opens the file (WAV, OGG, FLAC or MP3) for streaming. -1, without a log line, when the file
  // is not playable audio; the stream then keeps the file it had. Opening stops the music.
  [[nodiscard]] int loadMusic(std::string file_name);

  // Starts the music (or resumes it after a pause) and then sets its looping.
  void play(bool loop);
  void pause();
  void stop();

  // The stream's state (a piece played once stops at its end), or without a sound device the
  // state the last play, pause or stop left: a silent piece plays until it is paused or stopped.
  Status getStatus() const;
  bool getLoop() const;

  // The piece's own loudness, 0 to 100 (percent, clamped; 100 at first), kept without a sound
  // device as well; the whole game's volume (ResourceManager::setVolume) applies on top of it.
  void setVolume(float percent);
  float getVolume() const { return m_volume; }

  std::string getLabel() const { return m_label; }
  void setLabel(std::string new_label) { m_label = std::move(new_label); }

  // For inspection: the stream, with its format and duration; none before the first load, and
  // none at all without a sound device.
  const sf::Music* getStream() const { return m_p_music.get(); }

 private:
  std::unique_ptr<sf::Music> m_p_music;
  bool m_loaded;  // a file was opened, with or without a stream
  // What play, pause and stop made of it: the state when there is no stream.
  Status m_status;
  bool m_loop;
  float m_volume = 100;
  std::string m_label;
};

}  // namespace qx
