/*
 * Keeps sprites, sounds and music in three fixed arrays that fill from the front, so each count is
 * both the number of slots in use and the index of the next free one. A load checks that the
 * manager is started and has room, builds the object in a local pointer, labels it and only then
 * moves it into its slot; a load that fails leaves arrays and counts as they were. Lookups scan
 * the filled slots in load order and return pointers the manager still owns, which dangle after
 * shutDown(). The loaders need startUp() first, whereas lookups merely find nothing while the
 * counts are zero.
 */
#include "engine/resources/ResourceManager.h"

#include <SFML/Audio/Listener.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "engine/core/LogManager.h"
#include "engine/resources/RobustSpriteReader.h"
#include "engine/resources/audioDevice.h"
#include "engine/resources/SimpleSpriteReader.h"
#include "engine/resources/spriteFiles.h"

namespace qx {

namespace {
// The first of `count` items with exactly this label, or null.
template <typename Item>
Item* firstLabelled(const std::unique_ptr<Item>* items, int count, const std::string& label) {
  // Stops at the count, not at the array's size: slots beyond it hold null and would be
  // dereferenced here.
  for (int i = 0; i < count; i++) {
    if (items[i]->getLabel() == label) return items[i].get();
  }
  return nullptr;
}

}  // namespace

ResourceManager::ResourceManager() : m_sprite_count(0), m_sound_count(0), m_music_count(0) {
  setType("ResourceManager");
}

// If shutDown() was not called, the unique_ptr arrays still free what is left, but without the
// stop() calls made there.
ResourceManager::~ResourceManager() = default;

ResourceManager& ResourceManager::getInstance() {
  static ResourceManager instance;
  return instance;
}

bool ResourceManager::started(bool report) const {
  if (isStarted()) return true;
  if (report) logger().writeLog("%s not started!", getType().c_str());
  return false;
}

int ResourceManager::startUp() {
  // A second call returns before the counts are zeroed. Zeroing them with resources loaded would
  // hide those from lookups, and the next loads would overwrite their slots, destroying objects
  // that callers may still point to.
  if (isStarted()) {
    logger().writeLog("%s::startup(): Warning! %s already started.", getType().c_str(),
                      getType().c_str());
    return -1;
  }
  m_sprite_count = 0;
  m_sound_count = 0;
  m_music_count = 0;
  Manager::startUp();
  logger().writeLog(LOG_DETAIL, "RM::startUp(): successfully started.");
  return 0;
}

void ResourceManager::shutDown() {
  // Resetting a slot destroys its object, so pointers from earlier lookups must not be used
  // afterwards. With the counts back at zero, a later startUp() fills the arrays from index 0
  // again.
  for (int i = 0; i < m_sprite_count; i++) m_p_sprite[i].reset();
  m_sprite_count = 0;
  for (int i = 0; i < m_sound_count; i++) {
    m_p_sound[i]->stop();
    m_p_sound[i].reset();
  }
  m_sound_count = 0;
  for (int i = 0; i < m_music_count; i++) {
    m_p_music[i]->stop();
    m_p_music[i].reset();
  }
  m_music_count = 0;
  Manager::shutDown();
  logger().writeLog(LOG_DETAIL, "RM::shutDown(): successfully stopped.");
}

// For callers that already know the file's format; loadSprite picks the reader itself.
Sprite* ResourceManager::loadSimpleSprite(std::istream& file) {
  if (!started(true)) return nullptr;
  // The sprite goes into no slot and gets no label here: release() hands it to the caller, who has
  // to delete it.
  return SimpleSpriteReader().read(file).release();
}

Sprite* ResourceManager::loadRobustSprite(std::istream& file) {
  if (!started(true)) return nullptr;
  return RobustSpriteReader().read(file).release();
}

int ResourceManager::loadSprite(std::string file_name, std::string label) {
  if (!started(true)) return -1;
  // The count is the next index to write, so at MAX_SPRITES it would lie one past the array's end.
  if (m_sprite_count == MAX_SPRITES) {
    logger().writeLog("RM::loadRobustSprite(): Error! Cannot add more Sprites (max is %d).",
                      MAX_SPRITES);
    logger().writeLog("RM::loadRobustSprite(): Sprite '%s' not loaded.", label.c_str());
    return -1;
  }
  logger().writeLog(LOG_PROGRESS, "RM::loadSprite(): Loading sprite '%s'.", file_name.c_str());
  std::ifstream file(file_name, std::ios::binary);
  if (!file.is_open()) {
    logger().writeLog("RM::loadSprite(): Error! Cannot open file '%s'.", file_name.c_str());
    logger().writeLog("RM::loadSprite(): Sprite '%s' not loaded.", label.c_str());
    return -1;
  }

  // Each reader reads the file from its first line, which also tells which reader it is.
  setSpriteLineNumber(0);
  std::string first = getLine(file, false);
  // Reading a one-line file can reach its end and leave the stream's state bits set. With the fail
  // bit still set seekg() would do nothing, so the state is cleared before rewinding.
  file.clear();
  file.seekg(0);

  std::unique_ptr<SpriteReader> p_reader;
  // atoi takes leading digits and gives 0 when there are none: a first line of "5" picks the
  // simple reader, while "0", "-3", an empty line or other text is refused as unknown.
  if (first == "<HEADER>") {
    logger().writeLog(LOG_DETAIL, "RM::loadSprite(): assuming robust sprite file format.");
    p_reader = std::make_unique<RobustSpriteReader>();
  } else if (std::atoi(first.c_str()) > 0) {
    logger().writeLog(LOG_DETAIL, "RM::loadSprite(): assuming simple sprite file format.");
    p_reader = std::make_unique<SimpleSpriteReader>();
  } else {
    logger().writeLog("RM::loadSprite(): Error! Unknown sprite file format.");
    logger().writeLog("RM::loadSprite(): First line is '%s'.", first.c_str());
    logger().writeLog("RM::loadSprite(): Sprite '%s' NOT loaded.", label.c_str());
    return -1;
  }
  std::unique_ptr<Sprite> p_sprite = p_reader->read(file);
  if (!p_sprite) {
    logger().writeLog("RM::loadSprite(): Sprite '%s' NOT loaded.", label.c_str());
    return -1;
  }
  p_sprite->setLabel(label);
  logFrames(*p_sprite);
  // With 3 sprites loaded, the new one goes to index 3 and the count becomes 4. A label already in
  // use is not refused: the sprite takes a slot, but getSprite() keeps returning the earlier one.
  m_p_sprite[m_sprite_count++] = std::move(p_sprite);
  logger().writeLog(LOG_DETAIL, "RM::loadSprite(): Sprite '%s' loaded.", label.c_str());
  return 0;
}

void ResourceManager::logFrames(const Sprite& sprite) const {
  if (logger().getLogLevel() < 15) return;  // nothing below would be written
  logger().writeLog(LOG_TRACE, "RM::loadSprite(): Sprite '%s' frames:", sprite.getLabel().c_str());
  for (int f = 0; f < sprite.getFrameCount(); f++) {
    logger().writeLog(LOG_TRACE, "\tFrame %d:", f + 1);
    std::string text = sprite.getFrame(f).getString();
    for (int row = 0; row < sprite.getHeight(); row++) {
      // Rows lie end to end in the string: at width 4, row 2 starts at character 8. If the text is
      // shorter than that, an empty line is logged, since substr() throws when the start is past
      // the end.
      size_t start = static_cast<size_t>(row) * sprite.getWidth();
      std::string line = start < text.size() ? text.substr(start, sprite.getWidth()) : "";
      logger().writeLog(LOG_TRACE, "\t%s", line.c_str());
    }
  }
}

Sprite* ResourceManager::getSprite(std::string label) const {
  logger().writeLog(LOG_DETAIL, "RM::getSprite(): Looking for sprite '%s'.", label.c_str());
  if (Sprite* p_sprite = firstLabelled(m_p_sprite, m_sprite_count, label)) return p_sprite;
  logger().writeLog("RM::getSprite(): Warning! Sprite '%s' not found.", label.c_str());
  return nullptr;
}

int ResourceManager::loadSound(std::string file_name, std::string label) {
  if (!started(true)) return -1;
  if (m_sound_count == MAX_SOUNDS) {
    logger().writeLog("RM::loadSound(): Error! Unable to add more sounds (max is %d).", MAX_SOUNDS);
    return -1;
  }
  // Held locally until loading succeeds, so the early return below destroys it and the slot stays
  // free.
  auto p_sound = std::make_unique<Sound>();
  if (p_sound->loadSound(file_name) != 0) {
    logger().writeLog("RM::loadSound(): Error! Cannot load sound from file '%s'.",
                      file_name.c_str());
    return -1;
  }
  p_sound->setLabel(label);
  m_p_sound[m_sound_count] = std::move(p_sound);
  logger().writeLog(LOG_PROGRESS, "RM::loadSound(): Sound '%s' successfully loaded.",
                    label.c_str());
  m_sound_count++;
  return 0;
}

Sound* ResourceManager::getSound(std::string label) {
  logger().writeLog(LOG_DETAIL, "RM::getSound(): Looking for sound '%s'.", label.c_str());
  Sound* p_sound = firstLabelled(m_p_sound, m_sound_count, label);
  if (!p_sound) logger().writeLog("RM::getSound(): Warning! Sound '%s' not found.", label.c_str());
  return p_sound;
}

int ResourceManager::loadMusic(std::string file_name, std::string label) {
  if (!started(true)) return -1;
  if (m_music_count == MAX_MUSICS) {
    logger().writeLog("RM::loadMusic(): Error! Unable to add more musics (max is %d).", MAX_MUSICS);
    return -1;
  }
  // Only music refuses an empty label; loadSprite() and loadSound() accept one.
  if (label.empty()) {
    logger().writeLog("RM::loadMusic(): Error! Must provide label for music.");
    return -1;
  }
  auto p_music = std::make_unique<Music>();
  if (p_music->loadMusic(file_name) != 0) {
    logger().writeLog("RM::loadmusic(): Error! Cannot load music from file '%s'.",
                      file_name.c_str());
    return -1;
  }
  p_music->setLabel(label);
  m_p_music[m_music_count] = std::move(p_music);
  logger().writeLog(LOG_PROGRESS, "RM::loadMusic(): Music '%s' successfully loaded.",
                    label.c_str());
  m_music_count++;
  return 0;
}

void ResourceManager::setVolume(float percent) {
  // The clamped value is stored before the device is considered, so getVolume() reports it either
  // way: 150 becomes 100 and -5 becomes 0.
  m_volume = std::clamp(percent, 0.0f, 100.0f);
  logger().writeLog(LOG_DETAIL, "RM::setVolume(): volume %.0f%%.", m_volume);
  // Without a device nothing plays; SFML's listener would open one to hear the volume.
  if (audioDeviceOpens()) sf::Listener::setGlobalVolume(m_volume);
}

Music* ResourceManager::getMusic(std::string label) {
  logger().writeLog(LOG_DETAIL, "RM::getMusic(): Looking for music '%s'.", label.c_str());
  Music* p_music = firstLabelled(m_p_music, m_music_count, label);
  if (!p_music) logger().writeLog("RM::getMusic(): Warning! Music '%s' not found.", label.c_str());
  return p_music;
}

}  // namespace qx
