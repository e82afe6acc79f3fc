// Loads the game's sprites, sounds and music once, keeps them until shut-down and hands them
// out by label (the first loaded under a label wins). Sprite files come in two formats; the
// first line of a file tells which.
#pragma once

#include <istream>
#include <string>

#include "engine/core/Manager.h"
#include "engine/resources/Sprite.h"

namespace qx {

const int MAX_SPRITES = 1000;

class ResourceManager : public Manager {
 public:
  static ResourceManager& getInstance();
  ~ResourceManager() override;
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  int startUp() override;
  // Destroys the sprites.
  void shutDown() override;

  // Reads a sprite file and keeps the sprite under `label`. 0, or -1 with the reasons logged.
  int loadSprite(std::string file_name, std::string label);
  Sprite* getSprite(std::string label) const;

  // The two sprite file readers: a new sprite owned by the caller, or null after logging why.
  Sprite* loadSimpleSprite(std::istream& file);
  Sprite* loadRobustSprite(std::istream& file);

  int getSpriteCount() const { return m_sprite_count; }

 private:
  ResourceManager();
  bool started(bool report) const;
  void logFrames(const Sprite& sprite) const;

  Sprite* m_p_sprite[MAX_SPRITES];
  int m_sprite_count;
};

}  // namespace qx
