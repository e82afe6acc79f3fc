#include "engine/extras/MirrorCopies.h"

#include <sstream>

#include "engine/core/Config.h"
#include "engine/core/LogManager.h"
#include "engine/display/Color.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/NetworkManager.h"
#include "engine/extras/Particle.h"
#include "engine/extras/WorldMirror.h"
#include "engine/extras/mirrorTypes.h"
#include "engine/resources/AudioCue.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/WorldManager.h"
#include "engine/world/byteStream.h"

namespace qx {

namespace {

// Particles a watcher keeps at once, and makes in one of the server's frames; a batch that would
// pass either is skipped. A firework counts with the trail it leaves, one particle a step that
// lives a quarter of its own age. The game's fireworks make a few hundred a frame and a few
// thousand live at once: each particle is an object the world moves and draws every frame.
const long MAX_LIVE_PARTICLES = 10000;
const long MAX_FRAME_PARTICLES = 2000;
const std::size_t MAX_IGNORED = 100000;
// Skipped records are logged up to this many; after that they are only counted.
const int MAX_SKIPS_LOGGED = 100;

// An object's own record that leaves it with no interests.
std::string noInterests() {
  std::string record;
  bytes::put<std::uint32_t>(record, EVENTS);
  bytes::put<std::int32_t>(record, 0);
  return record;
}

}  // namespace

void MirrorCopies::tell(const std::string& type, int id, Object* p_object,
                        std::uint32_t attributes) {
  EventMirror event(type, id, p_object, attributes);
  NetworkManager::getInstance().onEvent(&event);
}

void MirrorCopies::skip(const std::string& why, int id) {
  m_skipped++;
  const LogManager& log = LogManager::getInstance();
  if (m_skipped <= MAX_SKIPS_LOGGED)
    log.writeLog("WorldMirror: Warning! %s (object %d); record skipped.", why.c_str(), id);
  if (m_skipped == MAX_SKIPS_LOGGED)
    log.writeLog("WorldMirror: Warning! Further skipped records are counted, not logged.");
}

Object* MirrorCopies::getMirrored(int id) const {
  auto found = m_mirrored.find(id);
  return found == m_mirrored.end() ? nullptr : found->second;
}

bool MirrorCopies::applyRecord(Object* p_object, const std::string& attributes, int id) {
  std::istringstream stream(attributes);
  unsigned attr = 0;
  if (p_object->deserialize(stream, &attr) != 0) {
    skip("A record that could not be read whole", id);
    return false;
  }
  if ((attr & ANIMATION) != 0) {
    // The server says when its animation moves on; the copy shows the frame it was sent.
    Animation still = p_object->getAnimation();
    still.setSlowdownCount(-1);
    p_object->setAnimation(still, false);
  }
  return true;
}

void MirrorCopies::create(const wire::ObjectRecord& record) {
  const int id = record.id;
  if (m_mirrored.count(id) != 0 || m_ignored.count(id) != 0) {
    skip("An object made twice", id);
    return;
  }
  if ((record.attributeWord() & ~PICTURE_ATTRIBUTES) != 0) {
    skip("An object with more than its picture", id);
    return;
  }
  const int most = Config::getInstance().getWatchMaxObjects();
  if (getMirroredCount() >= most) {
    skip("An object beyond the " + std::to_string(most) + " a watcher keeps (watch_max_objects)",
         id);
    if (m_ignored.size() < MAX_IGNORED) m_ignored.insert(id);
    return;
  }
  Object* p_object = makeMirrorCopy(record.type);
  if (p_object == nullptr) {
    skip("An object of type '" + record.type + "', which cannot be made here,", id);
    if (m_ignored.size() < MAX_IGNORED) m_ignored.insert(id);
    return;
  }
  // It shows what the server's object shows and does nothing of its own: no interests, no
  // movement, no collisions.
  applyRecord(p_object, noInterests(), id);
  p_object->setSolidness(SPECTRAL);
  p_object->setVelocity(Vector());
  p_object->setType(record.type);
  if (!applyRecord(p_object, record.attributes, id)) {
    WorldManager::getInstance().markForDelete(p_object);
    return;
  }
  m_mirrored[id] = p_object;
  tell(NETWORK_CREATE_EVENT, id, p_object, record.attributeWord() | TYPE);
}

void MirrorCopies::sync(const wire::ObjectRecord& record) {
  const int id = record.id;
  if (m_ignored.count(id) != 0) return;  // said when it was made
  Object* p_object = getMirrored(id);
  if (p_object == nullptr) {
    skip("A change to an object that does not exist", id);
  } else if ((record.attributeWord() & ~PICTURE_ATTRIBUTES) != 0) {
    skip("A change beyond the picture", id);
  } else if (applyRecord(p_object, record.attributes, id)) {
    tell(NETWORK_SYNC_EVENT, id, p_object, record.attributeWord());
  }
}

void MirrorCopies::remove(std::int32_t id) {
  if (m_ignored.erase(id) != 0) return;
  Object* p_object = getMirrored(id);
  if (p_object == nullptr) {
    skip("The deletion of an object that does not exist", id);
    return;
  }
  WorldManager::getInstance().markForDelete(p_object);
  m_mirrored.erase(id);
  tell(NETWORK_DELETE_EVENT, id, p_object, 0);
}

void MirrorCopies::particles(const wire::ParticlesRecord& record) {
  const int count = record.count;
  if (!record.inBounds()) {
    skip("A batch of particles out of bounds", count);
    return;
  }
  const long weight =
      static_cast<long>(count) *
      (record.type == FIREWORK_PARTICLE ? 1 + (record.age + record.age_spread) / 4 : 1);
  if (Particle::getCount() + weight > MAX_LIVE_PARTICLES) {
    skip("A batch of particles beyond what a watcher keeps at once", count);
    return;
  }
  if (m_frame_particles + weight > MAX_FRAME_PARTICLES) {
    skip("A batch of particles beyond what a watcher makes in a frame", count);
    return;
  }
  m_frame_particles += weight;
  m_turn_particles += weight;
  addParticles(record.batch());
}

void MirrorCopies::background(std::int32_t colour) {
  if (colour < BLACK || colour > WHITE)
    skip("A background of no named colour", colour);
  else
    DisplayManager::getInstance().setBackgroundColor(static_cast<Color>(colour));
}

void MirrorCopies::audio(const wire::AudioRecord& record) {
  ResourceManager& resources = ResourceManager::getInstance();
  const std::uint8_t action = record.action;
  Sound* p_sound = action <= AudioCue::SOUND_STOP ? resources.getSound(record.label) : nullptr;
  Music* p_music = action > AudioCue::SOUND_STOP ? resources.getMusic(record.label) : nullptr;
  switch (action) {
    case AudioCue::SOUND_PLAY:
      if (p_sound) p_sound->play(record.loop);
      break;
    case AudioCue::SOUND_STOP:
      if (p_sound) p_sound->stop();
      break;
    case AudioCue::MUSIC_PLAY:
      if (p_music) p_music->play(record.loop);
      break;
    case AudioCue::MUSIC_PAUSE:
      if (p_music) p_music->pause();
      break;
    case AudioCue::MUSIC_STOP:
      if (p_music) p_music->stop();
      break;
    default:
      skip("An unknown audio action", action);
  }
}

}  // namespace qx
