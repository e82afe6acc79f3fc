#include "engine/extras/MirrorServer.h"

#include <sstream>
#include <utility>

#include <SFML/Graphics/Color.hpp>

#include "engine/core/Config.h"
#include "engine/core/LogManager.h"
#include "engine/display/Color.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/NetworkManager.h"
#include "engine/extras/Particle.h"
#include "engine/extras/ViewObject.h"
#include "engine/extras/WorldMirror.h"
#include "engine/extras/mirrorTypes.h"
#include "engine/extras/mirrorWire.h"
#include "engine/world/ObjectList.h"
#include "engine/world/WorldManager.h"

namespace qx {

namespace {

// A message is sent once it holds this much, so that a whole world goes as several.
const std::size_t MESSAGE_SIZE = 32 << 10;

// The server the particle and audio listeners report to.
MirrorServer* g_p_server = nullptr;

// The picture attributes the object has: a view object's two only for a view object, whose
// record alone carries them.
std::uint32_t pictureOf(const Object* p_object) {
  const bool view = dynamic_cast<const ViewObject*>(p_object) != nullptr;
  return PICTURE_ATTRIBUTES & (view ? ~0u : ALL_OBJECT_ATTRIBUTES);
}

// The object's own record of its attributes `bits`.
std::string attributesOf(Object* p_object, std::uint32_t bits) {
  std::ostringstream record;
  p_object->serialize(record, bits);
  return record.str();
}

// An object whole: what a watcher needs to make it. Its type goes ahead of the record, which
// leaves it out: the watcher gives the new object its type before anything else (an object
// that the record then makes inactive could no longer change it quietly).
std::string createRecord(Object* p_object) {
  std::string record = wire::createRecord(p_object->getId(), p_object->getType(),
                                          attributesOf(p_object, pictureOf(p_object) & ~TYPE));
  p_object->setModified(p_object->getModified() & ~TYPE);  // sent ahead of the record
  return record;
}

// The named colour the window's background is, or -1 (one of the caller's own).
int backgroundColour() {
  const sf::Color now = DisplayManager::getInstance().getBackgroundColor();
  for (int colour = BLACK; colour <= WHITE; colour++) {
    if (colorToSFML(static_cast<Color>(colour)) == now) return colour;
  }
  return -1;
}

}  // namespace

void MirrorServer::Outbox::add(const std::string& record) {
  if (messages.empty() || messages.back().size() >= MESSAGE_SIZE) messages.emplace_back();
  messages.back() += record;
}

MirrorServer::MirrorServer(const Object* p_mirror) : m_p_mirror(p_mirror) {
  g_p_server = this;
  setParticleListener(onParticles);
  setAudioListener(onAudio);
  NetworkManager& network = NetworkManager::getInstance();
  for (int i = 0; i < network.getConnectionCount(); i++) join(network.getConnection(i));
  // One connection more than the watchers served, so that one more can be told it is full.
  network.setMaxConnections(MAX_WATCHERS + 1);
}

MirrorServer::~MirrorServer() {
  setParticleListener(nullptr);
  setAudioListener(nullptr);
  sendToWatchers({wire::gameOverRecord()}, m_watchers);
  if (g_p_server == this) g_p_server = nullptr;
}

long long MirrorServer::getBytesSent(int sock) const {
  auto found = m_bytes_sent.find(sock);
  return found == m_bytes_sent.end() ? -1 : found->second;
}

void MirrorServer::join(int sock) {
  NetworkManager& network = NetworkManager::getInstance();
  if (m_watchers.size() + m_joining.size() >= static_cast<std::size_t>(MAX_WATCHERS)) {
    const std::string full = wire::fullRecord();
    network.send(full.data(), static_cast<int>(full.size()), sock);
    logger().writeLog("WorldMirror: the game is full; the watcher on socket %d was told so.", sock);
    network.close(sock);
    return;
  }
  m_heard_from[sock] = std::chrono::steady_clock::now();
  m_joining.insert(sock);
  logger().writeLog(LOG_PROGRESS, "WorldMirror: a watcher joined on socket %d.", sock);
}

void MirrorServer::left(int sock) {
  m_heard_from.erase(sock);
  if (m_watchers.erase(sock) + m_joining.erase(sock) > 0) {
    logger().writeLog(LOG_PROGRESS, "WorldMirror: the watcher on socket %d left after %lld bytes.",
                      sock, getBytesSent(sock));
  }
}

void MirrorServer::heard(int sock, const char* p_data, int bytes) {
  auto found = m_heard_from.find(sock);
  if (found != m_heard_from.end() && bytes > 0 &&
      wire::isReport(p_data, static_cast<std::size_t>(bytes)))
    found->second = std::chrono::steady_clock::now();
}

bool MirrorServer::isMirrored(const Object* p_object) const {
  if (p_object == m_p_mirror || dynamic_cast<const Particle*>(p_object) != nullptr) return false;
  return isMirrorType(p_object->getType());
}

void MirrorServer::onParticles(const ParticleBatch& batch) {
  if (g_p_server != nullptr) g_p_server->pending().push_back(wire::particlesRecord(batch));
}

void MirrorServer::onAudio(const AudioCue& cue) {
  if (g_p_server == nullptr) return;
  if (cue.action == AudioCue::MUSIC_PLAY) g_p_server->m_music_playing[cue.label] = cue.loop;
  if (cue.action == AudioCue::MUSIC_PAUSE || cue.action == AudioCue::MUSIC_STOP)
    g_p_server->m_music_playing.erase(cue.label);
  g_p_server->pending().push_back(wire::audioRecord(cue.action, cue.label, cue.loop));
}

std::vector<std::string>& MirrorServer::pending() {
  // Made after the last frame was drawn and before this frame's world update began, or since.
  const bool before = WorldManager::getInstance().getUpdateCount() == m_updates_drawn;
  return before ? m_pending_before : m_pending_after;
}

// A watcher says about once a second how far it got; one that stops saying it (one that stopped
// reading, hangs or is gone without a word) is dropped after network_send_timeout, so that its
// place frees. The connection alone cannot tell: the watcher's system keeps taking bytes for it
// for a long time.
void MirrorServer::dropSilentWatchers() {
  const auto now = std::chrono::steady_clock::now();
  const int timeout = Config::getInstance().getNetworkSendTimeout();
  std::vector<std::pair<int, long long>> silent;
  for (const auto& [sock, heard] : m_heard_from) {
    const long long quiet =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - heard).count();
    if (quiet >= timeout) silent.emplace_back(sock, quiet);
  }
  // Dropped after the walk: the close takes the watcher out of m_heard_from.
  for (const auto& [sock, quiet] : silent) {
    logger().writeLog(
        "WorldMirror: the watcher on socket %d has not said how far it got for %lld ms "
        "(network_send_timeout %d); dropping it.",
        sock, quiet, timeout);
    NetworkManager::getInstance().reset(sock);
  }
}

void MirrorServer::serveFrame() {
  m_frame_shown++;
  dropSilentWatchers();
  Outbox delta;
  // Every frame is numbered, changed or not, so that a watcher always knows which it shows and
  // steps its world when the server's does; what was made in the frame goes on the same side of
  // the world's update as it was made.
  std::vector<std::string> before, after;
  before.swap(m_pending_before);
  after.swap(m_pending_after);
  m_updates_drawn = WorldManager::getInstance().getUpdateCount();
  delta.add(wire::frameRecord(m_frame_shown));
  for (const std::string& record : before) delta.add(record);
  delta.add(wire::updateRecord());
  std::set<int> present;
  ObjectList all = WorldManager::getInstance().getAllObjects(true);
  for (int i = 0; i < all.getCount(); i++) {
    Object* p_object = all[i];
    if (!isMirrored(p_object)) continue;
    const int id = p_object->getId();
    present.insert(id);
    const Animation animation = p_object->getAnimation();
    const Shown shown{animation.getName(), animation.getIndex()};
    auto sent = m_sent.find(id);
    if (sent == m_sent.end()) {
      delta.add(createRecord(p_object));
      m_sent[id] = shown;
      continue;
    }
    std::uint32_t changed = p_object->getModified() & pictureOf(p_object);
    // A new sprite or the next frame of the animation changes it without marking it.
    if (sent->second.sprite != shown.sprite || sent->second.index != shown.index)
      changed |= ANIMATION;
    if (changed == 0) continue;
    delta.add(wire::syncRecord(id, attributesOf(p_object, changed)));
    sent->second = shown;
  }
  for (auto it = m_sent.begin(); it != m_sent.end();) {
    if (present.count(it->first) != 0) {
      ++it;
      continue;
    }
    delta.add(wire::deleteRecord(it->first));
    it = m_sent.erase(it);
  }
  for (const std::string& record : after) delta.add(record);
  const int background = backgroundColour();
  if (background >= 0 && background != m_background_sent)
    delta.add(wire::backgroundRecord(background));
  m_background_sent = background;
  sendToWatchers(delta.messages, m_watchers);

  // Those who joined get the world as it is now, after the changes above.
  if (!m_joining.empty()) {
    std::set<int> joining;
    joining.swap(m_joining);
    sendToWatchers(snapshot(before, after).messages, joining);
    for (int sock : joining) {
      if (NetworkManager::getInstance().getQueueLength(sock) >= 0) m_watchers.insert(sock);
    }
  }
}

MirrorServer::Outbox MirrorServer::snapshot(const std::vector<std::string>& before,
                                            const std::vector<std::string>& after) {
  Outbox whole;
  // The format first: a watcher of another build refuses the stream before reading on.
  whole.add(wire::formatRecord());
  whole.add(wire::frameRecord(m_frame_shown));
  // The particles and sounds of this frame too; those of earlier frames are gone by.
  for (const std::string& record : before) whole.add(record);
  whole.add(wire::updateRecord());
  ObjectList all = WorldManager::getInstance().getAllObjects(true);
  for (int i = 0; i < all.getCount(); i++) {
    Object* p_object = all[i];
    if (isMirrored(p_object)) whole.add(createRecord(p_object));
  }
  for (const auto& [label, loop] : m_music_playing)
    whole.add(wire::audioRecord(AudioCue::MUSIC_PLAY, label, loop));
  for (const std::string& record : after) whole.add(record);
  if (m_background_sent >= 0) whole.add(wire::backgroundRecord(m_background_sent));
  return whole;
}

void MirrorServer::sendToWatchers(const std::vector<std::string>& messages,
                                  const std::set<int>& watchers) {
  NetworkManager& network = NetworkManager::getInstance();
  if (!network.isStarted()) return;
  // A send that fails closes its connection, and the close takes the watcher out of the set it
  // is in: the walk goes over a copy.
  const std::set<int> targets = watchers;
  for (int sock : targets) {
    for (const std::string& message : messages) {
      // A watcher that is gone or is dropped for falling behind hears no more.
      if (network.getQueueLength(sock) < 0 ||
          network.send(message.data(), static_cast<int>(message.size()), sock) != 0)
        break;
      m_bytes_sent[sock] += static_cast<long long>(message.size());
    }
  }
}

}  // namespace qx
