// Sound and music files as a game loads them: the input is written to a file in the current
// directory (a scratch directory of this target's own), loaded through the resource manager as
// a sound and as music, found by its label and played for a moment, then let go by shutting
// the manager down (which stops both) and starting it again, so that the next input is loaded
// into the same slots, as a second load into a used slot is. Whatever loads must be something
// the engine plays: one or two channels, a real rate, samples.
//
// Seeds (corpus/audio): short pieces of the game's sounds, cut whole from the MP3 files or
// decoded and re-encoded with sox and lame as WAV, Ogg Vorbis, FLAC (one behind an ID3v2 tag)
// and MP3 at low rates.
#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/Err.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/LogManager.h"
#include "engine/resources/ResourceManager.h"

namespace {

const char* const FILE_NAME = "fuzz-audio";

// What SFML says on its error stream. Once something loaded, OpenAL must not refuse anything
// of it: a buffer it refused stays silent.
std::ostringstream complaints;

bool openAlComplained() {
  bool complained = complaints.str().find("OpenAL") != std::string::npos;
  complaints.str("");
  return complained;
}

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "audio_fuzz: %s\n", what);
  std::abort();
}

bool playable(unsigned int channels, unsigned int rate) {
  return (channels == 1 || channels == 2) && rate >= 1000 && rate <= 384000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    setenv("QUORVEX_LOG", "/dev/null", 1);
    if (qx::LogManager::getInstance().startUp() != 0) return false;
    sf::err().rdbuf(complaints.rdbuf());
    return qx::ResourceManager::getInstance().startUp() == 0;
  }();
  require(ready, "the resource manager did not start");

  // A new file each time: a music slot keeps its old file open until it opens the next one.
  std::remove(FILE_NAME);
  {
    std::ofstream file(FILE_NAME, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  qx::ResourceManager& rm = qx::ResourceManager::getInstance();
  openAlComplained();
  if (rm.loadSound(FILE_NAME, "effect") == 0) {
    require(!openAlComplained(), "OpenAL refused a sound that loaded");
    qx::Sound* p_sound = rm.getSound("effect");
    require(p_sound != nullptr, "a loaded sound is not found");
    require(p_sound->getSoundBuffer() != nullptr, "a sound loaded without a buffer");
    const sf::SoundBuffer& buffer = *p_sound->getSoundBuffer();
    require(playable(buffer.getChannelCount(), buffer.getSampleRate()),
            "a sound loaded with a channel count or rate the engine does not play");
    require(buffer.getSampleCount() > 0, "a sound loaded without samples");
    p_sound->play(false);
  }
  if (rm.loadMusic(FILE_NAME, "tune") == 0) {
    qx::Music* p_music = rm.getMusic("tune");
    require(p_music != nullptr, "a loaded music is not found");
    require(p_music->getStream() != nullptr, "music loaded without a stream");
    const sf::Music& stream = *p_music->getStream();
    require(playable(stream.getChannelCount(), stream.getSampleRate()),
            "music loaded with a channel count or rate the engine does not play");
    p_music->play(true);
  }
  rm.shutDown();  // after the music's first buffers were filled, on the stream's thread
  require(!openAlComplained(), "OpenAL refused what a loaded sound or music gave it");
  require(rm.startUp() == 0, "the resource manager did not start again");
  return 0;
}
