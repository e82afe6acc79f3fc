// Loads the game's sprites, sounds and music once, keeps them until shut-down and hands them
// out by label (the first loaded under a label wins). Sprite files come in two formats; the
// first line of a file tells which.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "engine/core/Manager.h"
#include "engine/resources/Music.h"
#include "engine/resources/Sound.h"
#include "engine/resources/Sprite.h"

namespace qx {

const int MAX_SPRITES = 1000;
const int MAX_SOUNDS = 100;
const int MAX_MUSICS = 50;

class ResourceManager : public Manager {
 public:
  static ResourceManager& getInstance();
  ~ResourceManager() override;
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  [[nodiscard]] int startUp() override;
  // Stops every sound and music piece and destroys them and the sprites.
  void shutDown() override;

  // Reads a sprite file and keeps the sprite under `label`. 0, or -1 with the reasons logged.
  [[nodiscard]] int loadSprite(std::string file_name, std::string label);
  Sprite* getSprite(std::string label) const;

  // The two sprite file readers: a new sprite owned by the caller, or null after logging why.
  Sprite* loadSimpleSprite(std::istream& file);
  Sprite* loadRobustSprite(std::istream& file);

  // Decodes a sound file into the next sound slot; -1 when full or unreadable.
  [[nodiscard]] int loadSound(std::string file_name, std::string label);
  Sound* getSound(std::string label);
  // Opens a music file for streaming into the next music slot; the label must not be empty.
  [[nodiscard]] int loadMusic(std::string file_name, std::string label);
  Music* getMusic(std::string label);

  // The whole game's loudness, 0 to 100 (percent, clamped; 100 at first): every sound and piece
  // of music plays at its own volume times this. 0 silences all. Kept without a sound device.
  void setVolume(float percent);
  float getVolume() const { return m_volume; }

  int getSpriteCount() const { return m_sprite_count; }
  int getSoundCount() const { return m_sound_count; }
  int getMusicCount() const { return m_music_count; }

 private:
  ResourceManager();
  bool started(bool report) const;
  void logFrames(const Sprite& sprite) const;

  std::unique_ptr<Sprite> m_p_sprite[MAX_SPRITES];
  int m_sprite_count;
  // Audio is made when it is loaded (an audio object opens the audio device, which a game
  // without sound should never do) and lives until shut-down: players refer to their own
  // buffers and streams keep their files open, so they are handed out by pointer.
  std::unique_ptr<Sound> m_p_sound[MAX_SOUNDS];
  int m_sound_count;
  std::unique_ptr<Music> m_p_music[MAX_MUSICS];
  int m_music_count;
  float m_volume = 100;
};

}  // namespace qx
