// A long piece of music, streamed from its file while it plays, with the label the resource
// manager finds it by. The Music owns the stream, which keeps the file open once loaded.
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
  Music();
  ~Music();
  // The stream keeps its file open and plays on a thread of its own: not copied or moved.
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  // Opens the file (WAV, OGG, FLAC or MP3) for streaming. -1, without a log line, when the file
  // is not playable audio; the stream then keeps the file it had.
  int loadMusic(std::string file_name);

  // Starts the music (or resumes it after a pause) and then sets its looping.
  void play(bool loop);
  void pause();
  void stop();

  std::string getLabel() const { return m_label; }
  void setLabel(std::string new_label) { m_label = std::move(new_label); }

  // For inspection: the stream, with its format, duration and state.
  const sf::Music& getStream() const { return *m_p_music; }

 private:
  std::unique_ptr<sf::Music> m_p_music;
  std::string m_label;
};

}  // namespace qx
