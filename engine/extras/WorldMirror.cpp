#include "engine/extras/WorldMirror.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <utility>

#include <SFML/Graphics/Color.hpp>

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/display/Color.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/Event.h"
#include "engine/events/EventNetwork.h"
#include "engine/events/EventStep.h"
#include "engine/events/NetworkManager.h"
#include "engine/extras/Particle.h"
#include "engine/extras/ViewObject.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/ObjectList.h"
#include "engine/world/WorldManager.h"

namespace qx {

namespace {

// Record kinds, the first byte of each record.
const char CREATE = 'C';
const char SYNC = 'S';
const char REMOVE = 'D';
const char PARTICLES = 'P';
const char AUDIO = 'A';
const char GAME_OVER = 'G';
// A frame begins: its number, then a step of the world. What follows until UPDATE was made
// before the frame's world update, what comes after it during or after the update.
const char FRAME = 'F';
const char UPDATE = 'U';
const char BACKGROUND = 'B';  // the window's background, one of the named colours
const char FULL = 'X';        // to a watcher beyond those served, before it is closed
// From a watcher to its server, about once a second: the number of the frame it has got to. It
// is all a watcher ever says: a watcher that stops saying it (one that stopped reading, hangs or
// is gone without a word) is dropped after network_send_timeout, so that its place frees. The
// connection alone cannot tell: the watcher's system keeps taking bytes for it for a long time.
const char REPORT = 'R';
const int REPORT_EVERY_MS = 1000;
const int REPORT_SIZE = 5;

// Limits a watcher holds what it receives to.
const std::uint32_t MAX_TYPE_NAME = 256;
const std::uint32_t MAX_LABEL = 256;
const std::uint32_t MAX_RECORD = 64 << 10;
const int MAX_BATCH = 2000;             // particles in one batch
const int MAX_PARTICLE_AGE = 100000;    // steps
const float MAX_PARTICLE_VALUE = 1e6f;  // places, sizes, speeds and their spreads
// Particles a watcher keeps at once, and makes in one of the server's frames; a batch that would
// pass either is skipped. A firework counts with the trail it leaves, one particle a step that
// lives a quarter of its own age. The game's fireworks make a few hundred a frame and a few
// thousand live at once: each particle is an object the world moves and draws every frame.
const long MAX_LIVE_PARTICLES = 10000;
const long MAX_FRAME_PARTICLES = 2000;
// A turn that has made this many applies no further frames: each particle made or gone costs a
// walk of the lists it is in.
const long MAX_TURN_PARTICLES = 2000;
const std::size_t MAX_IGNORED = 100000;
// A message is sent once it holds this much, so that a whole world goes as several.
const std::size_t MESSAGE_SIZE = 32 << 10;
// What a watcher applies in one turn of its loop: a few of the server's frames, so that one that
// fell behind catches up, and at most this many bytes (a whole world comes as several messages
// of one frame). What is left waits for the next turn.
const int FRAMES_PER_TURN = 4;
const std::size_t BYTES_PER_TURN = 1 << 20;
// What may wait: a minute and a half of a served game's frames. A server that sends faster than
// that is not one a watcher can show.
const std::size_t MAX_INBOX_MESSAGES = 3000;
const std::size_t MAX_INBOX_BYTES = 64 << 20;
// A server quiet for this long is waited for with a line on the screen and in the log.
const int WAIT_NOTICE_MS = 2000;
// Skipped records are logged up to this many; after that they are only counted.
const int MAX_SKIPS_LOGGED = 100;

WorldMirror* g_p_mirror = nullptr;

std::map<std::string, std::function<Object*()>>& factories() {
  static std::map<std::string, std::function<Object*()>> table;
  return table;
}

const LogManager& logger() {
  return LogManager::getInstance();
}

void putBytes(std::string& out, const void* p_value, std::size_t size) {
  out.append(static_cast<const char*>(p_value), size);
}
void putInt(std::string& out, std::int32_t value) {
  putBytes(out, &value, 4);
}
void putFloat(std::string& out, float value) {
  putBytes(out, &value, 4);
}
void putByte(std::string& out, unsigned char value) {
  out.push_back(static_cast<char>(value));
}
void putString(std::string& out, const std::string& text) {
  putInt(out, static_cast<std::int32_t>(text.size()));
  out += text;
}

// Whether the object is one the watchers are told about.
bool isMirrored(const Object* p_object) {
  if (dynamic_cast<const Particle*>(p_object) != nullptr) return false;
  return factories().count(p_object->getType()) > 0;
}

// An object's attributes `bits` as a record, after its length.
void putRecord(std::string& out, Object* p_object, std::uint32_t bits) {
  std::ostringstream record;
  p_object->serialize(record, bits);
  putString(out, record.str());
}

// The picture attributes the object has: a view object's two only for a view object, whose
// record alone carries them.
std::uint32_t pictureOf(const Object* p_object) {
  const bool view = dynamic_cast<const ViewObject*>(p_object) != nullptr;
  return PICTURE_ATTRIBUTES & (view ? ~0u : ALL_OBJECT_ATTRIBUTES);
}

// An object whole: what a watcher needs to make it. Its type goes ahead of the record, which
// leaves it out: the watcher gives the new object its type before anything else (an object
// that the record then makes inactive could no longer change it quietly).
std::string createRecord(Object* p_object) {
  std::string record(1, CREATE);
  putInt(record, p_object->getId());
  putString(record, p_object->getType());
  putRecord(record, p_object, pictureOf(p_object) & ~TYPE);
  p_object->setModified(p_object->getModified() & ~TYPE);  // sent ahead of the record
  return record;
}

// A record of one number: a frame's, or the background's colour.
std::string numberRecord(char kind, std::int32_t value) {
  std::string record(1, kind);
  putInt(record, value);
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

std::string audioRecord(AudioCue::Action action, const std::string& label, bool loop) {
  std::string record(1, AUDIO);
  putByte(record, action);
  putString(record, label);
  putByte(record, loop ? 1 : 0);
  return record;
}

// The attribute word a record starts with; all bits for one too short to hold it.
std::uint32_t recordAttributes(const std::string& record) {
  std::uint32_t word = 0xffffffffu;
  if (record.size() >= 4) std::memcpy(&word, record.data(), 4);
  return word;
}

}  // namespace

EventMirror::EventMirror(const std::string& type, int id, Object* p_object,
                         std::uint32_t attributes)
    : m_id(id), m_p_object(p_object), m_attributes(attributes) {
  setType(type);
}

// Records, packed into messages of about MESSAGE_SIZE bytes; a record is never cut.
void WorldMirror::Outbox::add(const std::string& record) {
  if (messages.empty() || messages.back().size() >= MESSAGE_SIZE) messages.emplace_back();
  messages.back() += record;
}

// Reads a message from the server: every read checks that the bytes are there.
class MessageReader {
 public:
  MessageReader(const char* p_data, std::size_t size) : m_p_data(p_data), m_size(size) {}
  bool done() const { return m_at == m_size; }
  bool bytes(void* p_out, std::size_t size) {
    if (m_size - m_at < size) return false;
    std::memcpy(p_out, m_p_data + m_at, size);
    m_at += size;
    return true;
  }
  bool integer(std::int32_t& value) { return bytes(&value, 4); }
  bool number(float& value) { return bytes(&value, 4); }
  bool byte(unsigned char& value) { return bytes(&value, 1); }
  // A string of at most `limit` bytes.
  bool text(std::string& out, std::uint32_t limit) {
    std::int32_t length = 0;
    if (!integer(length) || length < 0 || static_cast<std::uint32_t>(length) > limit ||
        m_size - m_at < static_cast<std::size_t>(length))
      return false;
    out.assign(m_p_data + m_at, static_cast<std::size_t>(length));
    m_at += static_cast<std::size_t>(length);
    return true;
  }

 private:
  const char* m_p_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

WorldMirror::WorldMirror(Role role, int sock, std::string server)
    : m_role(role), m_sock(sock), m_server(std::move(server)) {
  setType("qx-world-mirror");
  setSolidness(SPECTRAL);
  // The mirror takes its turn as the world is drawn. Serving, first of all (the lowest altitude,
  // made before the game's objects): it sends what this frame shows, each sprite at the frame it
  // is about to draw. Watching, last: it notes which of the server's frames is drawn, and says
  // over the picture when the server keeps quiet.
  setVisible(true);
  setAltitude(role == SERVE ? 0 : MAX_ALTITUDE);
  setAlwaysDrawn(true);
  if (g_p_mirror != nullptr) {
    logger().writeLog("WorldMirror: Warning! A second mirror replaces the first.");
  }
  g_p_mirror = this;
  registerInterest(NETWORK_EVENT);
  registerInterest(NETWORK_CLOSE_EVENT);
  if (role == SERVE) {
    registerInterest(NETWORK_ACCEPT_EVENT);
    setParticleListener(onParticles);
    setAudioListener(onAudio);
    // Connections made before the mirror get the world at the next frame.
    NetworkManager& network = NetworkManager::getInstance();
    for (int i = 0; i < network.getConnectionCount(); i++) join(network.getConnection(i));
    // One connection more than the watchers served, so that one more can be told it is full.
    network.setMaxConnections(MAX_WATCHERS + 1);
  }
  // A watcher's world steps as the server's frames come, not as its own loop runs.
  if (role == WATCH) {
    m_last_heard = std::chrono::steady_clock::now();
    GameManager::getInstance().setStepSource([this] { turn(); });
  }
  logger().writeLog(1, "WorldMirror: %s.", role == SERVE ? "serving" : "watching");
}

WorldMirror::~WorldMirror() {
  if (m_role == SERVE) {
    setParticleListener(nullptr);
    setAudioListener(nullptr);
    sendToWatchers({std::string(1, GAME_OVER)}, m_watchers);
  }
  if (m_role == WATCH) GameManager::getInstance().setStepSource(nullptr);
  if (g_p_mirror == this) g_p_mirror = nullptr;
}

void WorldMirror::registerType(const std::string& type, std::function<Object*()> factory) {
  factories()[type] = std::move(factory);
}

void WorldMirror::clearTypes() {
  factories().clear();
}

long long WorldMirror::getBytesSent(int sock) const {
  auto found = m_bytes_sent.find(sock);
  return found == m_bytes_sent.end() ? -1 : found->second;
}

Object* WorldMirror::getMirrored(int id) const {
  auto found = m_mirrored.find(id);
  return found == m_mirrored.end() ? nullptr : found->second;
}

int WorldMirror::draw() {
  if (m_role == SERVE) {
    m_frame_shown++;
    serveFrame();
    return 0;
  }
  m_frame_shown = m_server_frame;
  if (m_waiting) {
    DisplayManager& display = DisplayManager::getInstance();
    const Box view = WorldManager::getInstance().getView();
    const Vector middle(view.getCorner().getX() + view.getHorizontal() / 2,
                        view.getCorner().getY() + view.getVertical() / 2);
    display.drawText(middle, "waiting for the game at " + m_server + "...", JUSTIFY_CENTER, YELLOW);
  }
  return 0;
}

int WorldMirror::eventHandler(const Event* p_e) {
  const std::string& type = p_e->getType();
  const auto* p_net = static_cast<const EventNetwork*>(p_e);
  if (type == NETWORK_ACCEPT_EVENT) {
    join(p_net->getSocket());
    return 1;
  }
  if (type == NETWORK_CLOSE_EVENT) {
    int sock = p_net->getSocket();
    // What came before the close is shown first; the watch ends once it is.
    if (m_role == WATCH && sock == m_sock) m_server_closed = true;
    m_heard_from.erase(sock);
    if (m_watchers.erase(sock) + m_joining.erase(sock) > 0) {
      logger().writeLog(1, "WorldMirror: the watcher on socket %d left after %lld bytes.", sock,
                        getBytesSent(sock));
    }
    return 1;
  }
  if (type == NETWORK_EVENT && m_role == WATCH && p_net->getSocket() == m_sock) {
    receive(p_net->getData(), p_net->getBytes());
    return 1;
  }
  if (type == NETWORK_EVENT && m_role == SERVE) {
    // Of what a watcher writes, only its reports mean anything.
    auto heard = m_heard_from.find(p_net->getSocket());
    if (heard != m_heard_from.end() && p_net->getBytes() == REPORT_SIZE &&
        p_net->getData()[0] == REPORT)
      heard->second = std::chrono::steady_clock::now();
    return 1;
  }
  return 0;
}

// --- Serving -------------------------------------------------------------------------------

void WorldMirror::join(int sock) {
  NetworkManager& network = NetworkManager::getInstance();
  if (m_watchers.size() + m_joining.size() >= static_cast<std::size_t>(MAX_WATCHERS)) {
    const std::string full(1, FULL);
    network.send(full.data(), static_cast<int>(full.size()), sock);
    logger().writeLog("WorldMirror: the game is full; the watcher on socket %d was told so.", sock);
    network.close(sock);
    return;
  }
  m_heard_from[sock] = std::chrono::steady_clock::now();
  m_joining.insert(sock);
  logger().writeLog(1, "WorldMirror: a watcher joined on socket %d.", sock);
}

void WorldMirror::onParticles(const ParticleBatch& batch) {
  if (g_p_mirror == nullptr || g_p_mirror->m_role != SERVE) return;
  std::string record(1, PARTICLES);
  putInt(record, batch.count);
  for (float value : {batch.position.getX(), batch.position.getY(), batch.position_spread,
                      batch.direction.getX(), batch.direction.getY(), batch.direction_spread,
                      batch.size, batch.size_spread, batch.speed, batch.speed_spread})
    putFloat(record, value);
  putInt(record, batch.age);
  putInt(record, batch.age_spread);
  for (unsigned char value :
       {batch.opacity, batch.opacity_spread, batch.r, batch.g, batch.b, batch.color_spread})
    putByte(record, value);
  putInt(record, batch.type);
  putInt(record, batch.seed);
  g_p_mirror->pending().push_back(std::move(record));
}

void WorldMirror::onAudio(const AudioCue& cue) {
  if (g_p_mirror == nullptr || g_p_mirror->m_role != SERVE) return;
  if (cue.action == AudioCue::MUSIC_PLAY) g_p_mirror->m_music_playing[cue.label] = cue.loop;
  if (cue.action == AudioCue::MUSIC_PAUSE || cue.action == AudioCue::MUSIC_STOP)
    g_p_mirror->m_music_playing.erase(cue.label);
  g_p_mirror->pending().push_back(audioRecord(cue.action, cue.label, cue.loop));
}

std::vector<std::string>& WorldMirror::pending() {
  // Made after the last frame was drawn and before this frame's world update began, or since.
  const bool before = WorldManager::getInstance().getUpdateCount() == m_updates_drawn;
  return before ? m_pending_before : m_pending_after;
}

void WorldMirror::dropSilentWatchers() {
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

void WorldMirror::serveFrame() {
  dropSilentWatchers();
  Outbox delta;
  // Every frame is numbered, changed or not, so that a watcher always knows which it shows and
  // steps its world when the server's does; what was made in the frame goes on the same side of
  // the world's update as it was made.
  std::vector<std::string> before, after;
  before.swap(m_pending_before);
  after.swap(m_pending_after);
  m_updates_drawn = WorldManager::getInstance().getUpdateCount();
  delta.add(numberRecord(FRAME, m_frame_shown));
  for (const std::string& record : before) delta.add(record);
  delta.add(std::string(1, UPDATE));
  std::set<int> present;
  ObjectList all = WorldManager::getInstance().getAllObjects(true);
  for (int i = 0; i < all.getCount(); i++) {
    Object* p_object = all[i];
    if (p_object == this || !isMirrored(p_object)) continue;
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
    std::string record(1, SYNC);
    putInt(record, id);
    putRecord(record, p_object, changed);
    delta.add(record);
    sent->second = shown;
  }
  for (auto it = m_sent.begin(); it != m_sent.end();) {
    if (present.count(it->first) != 0) {
      ++it;
      continue;
    }
    std::string record(1, REMOVE);
    putInt(record, it->first);
    delta.add(record);
    it = m_sent.erase(it);
  }
  for (const std::string& record : after) delta.add(record);
  const int background = backgroundColour();
  if (background >= 0 && background != m_background_sent)
    delta.add(numberRecord(BACKGROUND, background));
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

WorldMirror::Outbox WorldMirror::snapshot(const std::vector<std::string>& before,
                                          const std::vector<std::string>& after) {
  Outbox whole;
  whole.add(numberRecord(FRAME, m_frame_shown));
  // The particles and sounds of this frame too; those of earlier frames are gone by.
  for (const std::string& record : before) whole.add(record);
  whole.add(std::string(1, UPDATE));
  ObjectList all = WorldManager::getInstance().getAllObjects(true);
  for (int i = 0; i < all.getCount(); i++) {
    Object* p_object = all[i];
    if (p_object != this && isMirrored(p_object)) whole.add(createRecord(p_object));
  }
  for (const auto& [label, loop] : m_music_playing)
    whole.add(audioRecord(AudioCue::MUSIC_PLAY, label, loop));
  for (const std::string& record : after) whole.add(record);
  if (m_background_sent >= 0) whole.add(numberRecord(BACKGROUND, m_background_sent));
  return whole;
}

void WorldMirror::sendToWatchers(const std::vector<std::string>& messages,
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

// --- Watching ------------------------------------------------------------------------------

void WorldMirror::tell(const std::string& type, int id, Object* p_object,
                       std::uint32_t attributes) {
  EventMirror event(type, id, p_object, attributes);
  NetworkManager::getInstance().onEvent(&event);
}

void WorldMirror::skip(const std::string& why, int id) {
  m_skipped++;
  if (m_skipped <= MAX_SKIPS_LOGGED)
    logger().writeLog("WorldMirror: Warning! %s (object %d); record skipped.", why.c_str(), id);
  if (m_skipped == MAX_SKIPS_LOGGED)
    logger().writeLog("WorldMirror: Warning! Further skipped records are counted, not logged.");
}

void WorldMirror::endWatch(WatchEnd why) {
  if (m_watch_end != WATCHING) return;
  m_watch_end = why;
  m_inbox.clear();
  m_inbox_bytes = 0;
  m_waiting = false;
  static const char* const WHY[] = {
      "",
      "WorldMirror: the served game is over.",
      "WorldMirror: the server closed the connection; the watch ends.",
      "WorldMirror: the server has all the watchers it takes; the watch ends.",
      "WorldMirror: Error! The server sent what a watcher cannot show; the watch ends.",
      "WorldMirror: Error! Nothing came from the server for watch_timeout; the watch ends.",
  };
  logger().writeLog("%s", WHY[why]);
  if (why == SERVED_GAME_OVER) tell(NETWORK_GAME_OVER_EVENT, 0, nullptr, 0);
  GameManager::getInstance().setGameOver();
}

void WorldMirror::receive(const char* p_data, int bytes) {
  if (m_watch_end != WATCHING || p_data == nullptr || bytes <= 0) return;
  m_last_heard = std::chrono::steady_clock::now();
  if (m_waiting) {
    m_waiting = false;
    logger().writeLog("WorldMirror: the server is heard again.");
  }
  const auto size = static_cast<std::size_t>(bytes);
  if (m_inbox.size() >= MAX_INBOX_MESSAGES || m_inbox_bytes + size > MAX_INBOX_BYTES) {
    logger().writeLog(
        "WorldMirror: Error! The server sends faster than a watcher can show (%zu messages, "
        "%zu bytes wait).",
        m_inbox.size(), m_inbox_bytes);
    endWatch(STREAM_REFUSED);
    return;
  }
  m_inbox.emplace_back(p_data, size);
  m_inbox_bytes += size;
}

void WorldMirror::turn() {
  // A server whose messages still wait is not a quiet one, however long they take to show.
  if (!m_inbox.empty()) m_last_heard = std::chrono::steady_clock::now();
  int frames = 0;
  std::size_t applied = 0;
  m_turn_particles = 0;
  while (!m_inbox.empty() && m_watch_end == WATCHING) {
    const std::string& next = m_inbox.front();
    if (applied > 0 && applied + next.size() > BYTES_PER_TURN) break;
    if (next[0] == FRAME && (frames++ == FRAMES_PER_TURN || m_turn_particles >= MAX_TURN_PARTICLES))
      break;
    const std::string message = std::move(m_inbox.front());
    m_inbox.pop_front();
    m_inbox_bytes -= message.size();
    applied += message.size();
    apply(message.data(), static_cast<int>(message.size()));
  }
  if (m_inbox.empty() && m_server_closed) endWatch(SERVER_GONE);
  mindQuiet();
  report();
}

void WorldMirror::report() {
  const auto now = std::chrono::steady_clock::now();
  NetworkManager& network = NetworkManager::getInstance();
  if (m_watch_end != WATCHING || now - m_last_report < std::chrono::milliseconds(REPORT_EVERY_MS) ||
      !network.isStarted() || network.getQueueLength(m_sock) < 0)
    return;
  std::string message(1, REPORT);
  putInt(message, m_server_frame);
  network.send(message.data(), static_cast<int>(message.size()), m_sock);
  m_last_report = now;
}

void WorldMirror::mindQuiet() {
  if (m_watch_end != WATCHING) return;
  const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - m_last_heard)
                         .count();
  if (quiet >= Config::getInstance().getWatchTimeout()) {
    endWatch(SERVER_QUIET);
  } else if (!m_waiting && quiet >= WAIT_NOTICE_MS) {
    m_waiting = true;
    logger().writeLog("WorldMirror: nothing from the server at %s for %d s; waiting for it.",
                      m_server.c_str(), WAIT_NOTICE_MS / 1000);
  }
}

bool WorldMirror::applyRecord(Object* p_object, const std::string& record, int id) {
  std::istringstream stream(record);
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

bool WorldMirror::applyCreate(MessageReader& reader) {
  std::int32_t id = 0;
  std::string type, record;
  if (!reader.integer(id) || !reader.text(type, MAX_TYPE_NAME) || !reader.text(record, MAX_RECORD))
    return false;
  if (m_mirrored.count(id) != 0 || m_ignored.count(id) != 0) {
    skip("An object made twice", id);
    return true;
  }
  if ((recordAttributes(record) & ~PICTURE_ATTRIBUTES) != 0) {
    skip("An object with more than its picture", id);
    return true;
  }
  const int most = Config::getInstance().getWatchMaxObjects();
  if (getMirroredCount() >= most) {
    skip("An object beyond the " + std::to_string(most) + " a watcher keeps (watch_max_objects)",
         id);
    if (m_ignored.size() < MAX_IGNORED) m_ignored.insert(id);
    return true;
  }
  auto factory = factories().find(type);
  Object* p_object = factory == factories().end() ? nullptr : factory->second();
  if (p_object == nullptr) {
    skip("An object of type '" + type + "', which cannot be made here,", id);
    if (m_ignored.size() < MAX_IGNORED) m_ignored.insert(id);
    return true;
  }
  // It shows what the server's object shows and does nothing of its own: no interests, no
  // movement, no collisions.
  std::string no_interests;
  putInt(no_interests, static_cast<std::int32_t>(EVENTS));
  putInt(no_interests, 0);
  applyRecord(p_object, no_interests, id);
  p_object->setSolidness(SPECTRAL);
  p_object->setVelocity(Vector());
  p_object->setType(type);
  if (!applyRecord(p_object, record, id)) {
    WorldManager::getInstance().markForDelete(p_object);
    return true;
  }
  m_mirrored[id] = p_object;
  tell(NETWORK_CREATE_EVENT, id, p_object, recordAttributes(record) | TYPE);
  return true;
}

bool WorldMirror::applySync(MessageReader& reader) {
  std::int32_t id = 0;
  std::string record;
  if (!reader.integer(id) || !reader.text(record, MAX_RECORD)) return false;
  if (m_ignored.count(id) != 0) return true;  // said when it was made
  Object* p_object = getMirrored(id);
  if (p_object == nullptr) {
    skip("A change to an object that does not exist", id);
  } else if ((recordAttributes(record) & ~PICTURE_ATTRIBUTES) != 0) {
    skip("A change beyond the picture", id);
  } else if (applyRecord(p_object, record, id)) {
    tell(NETWORK_SYNC_EVENT, id, p_object, recordAttributes(record));
  }
  return true;
}

bool WorldMirror::applyDelete(MessageReader& reader) {
  std::int32_t id = 0;
  if (!reader.integer(id)) return false;
  if (m_ignored.erase(id) != 0) return true;
  Object* p_object = getMirrored(id);
  if (p_object == nullptr) {
    skip("The deletion of an object that does not exist", id);
    return true;
  }
  WorldManager::getInstance().markForDelete(p_object);
  m_mirrored.erase(id);
  tell(NETWORK_DELETE_EVENT, id, p_object, 0);
  return true;
}

bool WorldMirror::applyParticles(MessageReader& reader) {
  float values[10];
  std::int32_t count = 0, age = 0, age_spread = 0, type = 0, seed = -1;
  unsigned char bytes[6];
  if (!reader.integer(count) || !reader.bytes(values, sizeof values) || !reader.integer(age) ||
      !reader.integer(age_spread) || !reader.bytes(bytes, sizeof bytes) || !reader.integer(type) ||
      !reader.integer(seed))
    return false;
  // Values a game asks for: a few thousand particles, ages of minutes at most, finite sizes,
  // speeds and places (the scattering arithmetic assumes them).
  bool sane = count >= 0 && count <= MAX_BATCH &&
              (type == PLAIN_PARTICLE || type == FIREWORK_PARTICLE) && age >= 0 &&
              age <= MAX_PARTICLE_AGE && age_spread >= 0 && age_spread <= MAX_PARTICLE_AGE;
  for (float value : values)
    sane = sane && std::isfinite(value) && std::fabs(value) <= MAX_PARTICLE_VALUE;
  if (!sane) {
    skip("A batch of particles out of bounds", count);
    return true;
  }
  const long weight =
      static_cast<long>(count) * (type == FIREWORK_PARTICLE ? 1 + (age + age_spread) / 4 : 1);
  if (Particle::getCount() + weight > MAX_LIVE_PARTICLES) {
    skip("A batch of particles beyond what a watcher keeps at once", count);
    return true;
  }
  if (m_frame_particles + weight > MAX_FRAME_PARTICLES) {
    skip("A batch of particles beyond what a watcher makes in a frame", count);
    return true;
  }
  m_frame_particles += weight;
  m_turn_particles += weight;
  addParticles(ParticleBatch{count, Vector(values[0], values[1]), values[2],
                             Vector(values[3], values[4]), values[5], values[6], values[7],
                             values[8], values[9], age, age_spread, bytes[0], bytes[1], bytes[2],
                             bytes[3], bytes[4], bytes[5], static_cast<ParticleType>(type),
                             // The server's seed: the same particles as there.
                             seed});
  return true;
}

void WorldMirror::beginFrame() {
  endFrame();  // a frame whose update never came
  m_frame_particles = 0;
  EventStep step(m_server_frame);
  GameManager::getInstance().onEvent(&step);
  m_update_due = true;
}

void WorldMirror::endFrame() {
  if (!m_update_due) return;
  m_update_due = false;
  WorldManager::getInstance().update();
}

bool WorldMirror::applyBackground(MessageReader& reader) {
  std::int32_t colour = -1;
  if (!reader.integer(colour)) return false;
  if (colour < BLACK || colour > WHITE)
    skip("A background of no named colour", colour);
  else
    DisplayManager::getInstance().setBackgroundColor(static_cast<Color>(colour));
  return true;
}

bool WorldMirror::applyAudio(MessageReader& reader) {
  unsigned char action = 0, loop = 0;
  std::string label;
  if (!reader.byte(action) || !reader.text(label, MAX_LABEL) || !reader.byte(loop)) return false;
  ResourceManager& resources = ResourceManager::getInstance();
  Sound* p_sound = action <= AudioCue::SOUND_STOP ? resources.getSound(label) : nullptr;
  Music* p_music = action > AudioCue::SOUND_STOP ? resources.getMusic(label) : nullptr;
  switch (action) {
    case AudioCue::SOUND_PLAY:
      if (p_sound) p_sound->play(loop != 0);
      break;
    case AudioCue::SOUND_STOP:
      if (p_sound) p_sound->stop();
      break;
    case AudioCue::MUSIC_PLAY:
      if (p_music) p_music->play(loop != 0);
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
  return true;
}

void WorldMirror::apply(const char* p_data, int bytes) {
  if (p_data == nullptr || bytes <= 0) return;
  MessageReader reader(p_data, static_cast<std::size_t>(bytes));
  int frames = 0;
  while (!reader.done()) {
    unsigned char kind = 0;
    reader.byte(kind);
    bool whole = false;
    switch (kind) {
      case CREATE:
        whole = applyCreate(reader);
        break;
      case SYNC:
        whole = applySync(reader);
        break;
      case REMOVE:
        whole = applyDelete(reader);
        break;
      case PARTICLES:
        whole = applyParticles(reader);
        break;
      case AUDIO:
        whole = applyAudio(reader);
        break;
      case FRAME:
        // One frame a message: each makes the world take a step.
        if (++frames > 1) {
          m_skipped++;
          logger().writeLog(
              "WorldMirror: Warning! A second frame in one message from the server; the rest of "
              "it is skipped.");
          endWatch(STREAM_REFUSED);
          return;
        }
        whole = reader.integer(m_server_frame);
        if (whole) beginFrame();
        break;
      case UPDATE:
        endFrame();
        whole = true;
        break;
      case BACKGROUND:
        whole = applyBackground(reader);
        break;
      case GAME_OVER:
        endWatch(SERVED_GAME_OVER);
        whole = true;
        break;
      case FULL:
        endWatch(SERVER_FULL);
        whole = true;
        break;
      default:
        break;
    }
    if (!whole) {
      m_skipped++;
      logger().writeLog(
          "WorldMirror: Warning! A record of kind %d from the server is cut short, "
          "too large or unknown; the rest of its message is skipped.",
          kind);
      endWatch(STREAM_REFUSED);
      return;
    }
  }
}

}  // namespace qx
