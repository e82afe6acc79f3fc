#include "engine/extras/WorldMirror.h"

#include <utility>

#include "engine/core/LogManager.h"
#include "engine/events/EventNetwork.h"
#include "engine/extras/MirrorServer.h"
#include "engine/extras/MirrorWatcher.h"
#include "engine/extras/mirrorTypes.h"

namespace qx {

namespace {

const WorldMirror* g_p_mirror = nullptr;

}  // namespace

EventMirror::EventMirror(const std::string& type, int id, Object* p_object,
                         std::uint32_t attributes)
    : m_id(id), m_p_object(p_object), m_attributes(attributes) {
  setType(type);
}

WorldMirror::WorldMirror(Role role, int sock, std::string server) : m_role(role) {
  setType("qx-world-mirror");
  // Not a part of the game: the game's objects get the same ids whether it is served or not.
  goWithoutId();
  setSolidness(SPECTRAL);
  // The mirror takes its turn as the world is drawn. Serving, first of all (the lowest altitude,
  // made before the game's objects): it sends what this frame shows, each sprite at the frame it
  // is about to draw. Watching, last: it notes which of the server's frames is drawn, and says
  // over the picture when the server keeps quiet.
  setVisible(true);
  setAltitude(role == SERVE ? 0 : MAX_ALTITUDE);
  setAlwaysDrawn(true);
  const LogManager& log = LogManager::getInstance();
  if (g_p_mirror != nullptr)
    log.writeLog("WorldMirror: Warning! A second mirror replaces the first.");
  g_p_mirror = this;
  registerInterest(NETWORK_EVENT);
  registerInterest(NETWORK_CLOSE_EVENT);
  if (role == SERVE) {
    registerInterest(NETWORK_ACCEPT_EVENT);
    m_p_server = std::make_unique<MirrorServer>(this);
  } else {
    m_p_watcher = std::make_unique<MirrorWatcher>(sock, std::move(server));
  }
  log.writeLog(LOG_PROGRESS, "WorldMirror: %s.", role == SERVE ? "serving" : "watching");
}

WorldMirror::~WorldMirror() {
  // A mirror that was already replaced must not clear the pointer, which by then belongs to the
  // newer one.
  if (g_p_mirror == this) g_p_mirror = nullptr;
}

void WorldMirror::registerType(const std::string& type, std::function<Object*()> factory) {
  registerMirrorType(type, std::move(factory));
}

void WorldMirror::clearTypes() {
  clearMirrorTypes();
}

int WorldMirror::getFrameShown() const {
  // Needs no null test on the watcher: a mirror without a server was built with a watcher.
  return m_p_server ? m_p_server->getFrameShown() : m_p_watcher->getFrameShown();
}

long long WorldMirror::getBytesSent(int sock) const {
  return m_p_server ? m_p_server->getBytesSent(sock) : -1;
}

int WorldMirror::getMirroredCount() const {
  return m_p_watcher ? m_p_watcher->copies().getMirroredCount() : 0;
}

int WorldMirror::getSkippedCount() const {
  return m_p_watcher ? m_p_watcher->copies().getSkippedCount() : 0;
}

Object* WorldMirror::getMirrored(int id) const {
  return m_p_watcher ? m_p_watcher->copies().getMirrored(id) : nullptr;
}

WorldMirror::WatchEnd WorldMirror::getWatchEnd() const {
  return m_p_watcher ? m_p_watcher->getWatchEnd() : WATCHING;
}

bool WorldMirror::isWaiting() const {
  return m_p_watcher && m_p_watcher->isWaiting();
}

int WorldMirror::getInboxCount() const {
  return m_p_watcher ? m_p_watcher->getInboxCount() : 0;
}

void WorldMirror::apply(const char* p_data, int bytes) {
  if (m_p_watcher) m_p_watcher->apply(p_data, bytes);
}

void WorldMirror::turn() {
  if (m_p_watcher) m_p_watcher->turn();
}

int WorldMirror::draw() {
  if (m_p_server) m_p_server->serveFrame();
  if (m_p_watcher) m_p_watcher->draw();
  return 0;
}

int WorldMirror::eventHandler(const Event* p_e) {
  const std::string& type = p_e->getType();
  if (type != NETWORK_ACCEPT_EVENT && type != NETWORK_CLOSE_EVENT && type != NETWORK_EVENT)
    return 0;
  // The cast is unchecked, so the type test above must come first: only events of these three
  // types are taken to be an EventNetwork.
  const auto* p_net = static_cast<const EventNetwork*>(p_e);
  const int sock = p_net->getSocket();
  if (type == NETWORK_ACCEPT_EVENT) {
    if (m_p_server) m_p_server->join(sock);
    return 1;
  }
  if (type == NETWORK_CLOSE_EVENT) {
    if (m_p_server) m_p_server->left(sock);
    if (m_p_watcher) m_p_watcher->closed(sock);
    return 1;
  }
  if (m_p_server) {
    m_p_server->heard(sock, p_net->getData(), p_net->getBytes());
    return 1;
  }
  // The server branch has returned by now, so the watcher exists. Data from a socket it does not
  // watch is left unhandled, with 0 as the answer.
  if (m_p_watcher->watches(sock)) {
    m_p_watcher->received(p_net->getData(), p_net->getBytes());
    return 1;
  }
  return 0;
}

}  // namespace qx
