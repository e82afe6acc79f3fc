#include "engine/extras/MirrorWatcher.h"

#include <iterator>
#include <string>
#include <utility>

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/display/Color.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/NetworkManager.h"
#include "engine/extras/mirrorWire.h"
#include "engine/world/WorldManager.h"

namespace qx {

namespace {

const int REPORT_EVERY_MS = 1000;
// What a watcher applies in one turn of its loop: a few of the server's frames, so that one that
// fell behind catches up, and at most this many bytes (a whole world comes as several messages
// of one frame). What is left waits for the next turn.
const int FRAMES_PER_TURN = 4;
const std::size_t BYTES_PER_TURN = 1 << 20;
// A turn that has made this many particles applies no further frames: each particle made or
// gone costs a walk of the lists it is in.
const long MAX_TURN_PARTICLES = 2000;
// What may wait: a minute and a half of a served game's frames. A server that sends faster than
// that is not one a watcher can show.
const std::size_t MAX_INBOX_MESSAGES = 3000;
const std::size_t MAX_INBOX_BYTES = 64 << 20;
// A server quiet for this long is waited for with a line on the screen and in the log.
const int WAIT_NOTICE_MS = 2000;

}  // namespace

MirrorWatcher::MirrorWatcher(int sock, std::string server)
    : m_sock(sock), m_server(std::move(server)), m_last_heard(std::chrono::steady_clock::now()) {
  // The world steps as the server's frames come, not as this loop runs.
  GameManager::getInstance().setStepping(GameManager::STEPPED_FROM_OUTSIDE, [this] { turn(); });
}

MirrorWatcher::~MirrorWatcher() {
  GameManager::getInstance().setStepping(GameManager::LOOP_STEPS);
}

void MirrorWatcher::closed(int sock) {
  // What came before the close is shown first; the watch ends once it is.
  if (sock == m_sock) m_server_closed = true;
}

void MirrorWatcher::endWatch(WorldMirror::WatchEnd why, const std::string& line) {
  if (m_watch_end != WorldMirror::WATCHING) return;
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
      "WorldMirror: Error! The server speaks another watch format; the watch ends.",
  };
  static_assert(std::size(WHY) == WorldMirror::FORMAT_DIFFERS + 1);
  logger().writeLog("%s", line.empty() ? WHY[why] : line.c_str());
  if (why == WorldMirror::SERVED_GAME_OVER)
    MirrorCopies::tell(NETWORK_GAME_OVER_EVENT, 0, nullptr, 0);
  GameManager::getInstance().setGameOver();
}

void MirrorWatcher::received(const char* p_data, int bytes) {
  if (m_watch_end != WorldMirror::WATCHING || p_data == nullptr || bytes <= 0) return;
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
    endWatch(WorldMirror::STREAM_REFUSED);
    return;
  }
  m_inbox.emplace_back(p_data, size);
  m_inbox_bytes += size;
}

void MirrorWatcher::turn() {
  // A server whose messages still wait is not a quiet one, however long they take to show.
  if (!m_inbox.empty()) m_last_heard = std::chrono::steady_clock::now();
  int frames = 0;
  std::size_t applied = 0;
  m_copies.newTurn();
  while (!m_inbox.empty() && m_watch_end == WorldMirror::WATCHING) {
    const std::string& next = m_inbox.front();
    if (applied > 0 && applied + next.size() > BYTES_PER_TURN) break;
    if (wire::beginsFrame(next) &&
        (frames++ == FRAMES_PER_TURN || m_copies.getTurnParticles() >= MAX_TURN_PARTICLES))
      break;
    const std::string message = std::move(m_inbox.front());
    m_inbox.pop_front();
    m_inbox_bytes -= message.size();
    applied += message.size();
    apply(message.data(), static_cast<int>(message.size()));
  }
  if (m_inbox.empty() && m_server_closed) endWatch(WorldMirror::SERVER_GONE);
  mindQuiet();
  report();
}

void MirrorWatcher::report() {
  const auto now = std::chrono::steady_clock::now();
  NetworkManager& network = NetworkManager::getInstance();
  if (m_watch_end != WorldMirror::WATCHING ||
      now - m_last_report < std::chrono::milliseconds(REPORT_EVERY_MS) || !network.isStarted() ||
      network.getQueueLength(m_sock) < 0)
    return;
  const std::string message = wire::reportRecord(m_server_frame);
  network.send(message.data(), static_cast<int>(message.size()), m_sock);
  m_last_report = now;
}

void MirrorWatcher::mindQuiet() {
  if (m_watch_end != WorldMirror::WATCHING) return;
  const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - m_last_heard)
                         .count();
  if (quiet >= Config::getInstance().getWatchTimeout()) {
    endWatch(WorldMirror::SERVER_QUIET);
  } else if (!m_waiting && quiet >= WAIT_NOTICE_MS) {
    m_waiting = true;
    logger().writeLog("WorldMirror: nothing from the server at %s for %d s; waiting for it.",
                      m_server.c_str(), WAIT_NOTICE_MS / 1000);
  }
}

void MirrorWatcher::draw() {
  m_frame_shown = m_server_frame;
  if (!m_waiting) return;
  const Box view = WorldManager::getInstance().getView();
  const Vector middle(view.getCorner().getX() + view.getHorizontal() / 2,
                      view.getCorner().getY() + view.getVertical() / 2);
  DisplayManager::getInstance().drawText(middle, "waiting for the game at " + m_server + "...",
                                         JUSTIFY_CENTER, YELLOW);
}

void MirrorWatcher::beginFrame() {
  endFrame();  // a frame whose update never came
  m_copies.newFrame();
  GameManager::getInstance().stepWorld(m_server_frame);
  m_update_due = true;
}

void MirrorWatcher::endFrame() {
  if (!m_update_due) return;
  m_update_due = false;
  GameManager::getInstance().updateWorld();
}

bool MirrorWatcher::formatKnownFor(std::uint8_t kind) {
  // A full game says so alone, to a watcher of any format.
  if (m_format_known || kind == wire::FORMAT || kind == wire::FULL) return true;
  endWatch(WorldMirror::FORMAT_DIFFERS,
           "WorldMirror: Error! The server's stream does not start with its watch format (a "
           "record of kind " +
               std::to_string(kind) + " came first); this watcher reads format " +
               std::to_string(wire::WATCH_FORMAT) + "; the watch ends.");
  return false;
}

void MirrorWatcher::apply(const char* p_data, int bytes) {
  if (p_data == nullptr || bytes <= 0) return;
  wire::MessageReader reader(p_data, static_cast<std::size_t>(bytes));
  int frames = 0;
  while (!reader.done()) {
    std::uint8_t kind = 0;
    reader.byte(kind);
    if (!formatKnownFor(kind)) return;
    bool whole = false;
    switch (kind) {
      case wire::FORMAT: {
        std::uint8_t format = 0;
        whole = wire::readFormat(reader, format);
        if (whole && format != wire::WATCH_FORMAT) {
          endWatch(WorldMirror::FORMAT_DIFFERS,
                   "WorldMirror: Error! The server speaks watch format " + std::to_string(format) +
                       "; this watcher reads format " + std::to_string(wire::WATCH_FORMAT) +
                       "; the watch ends.");
          return;
        }
        m_format_known = m_format_known || whole;
        break;
      }
      case wire::CREATE: {
        wire::ObjectRecord record;
        whole = wire::readCreate(reader, record);
        if (whole) m_copies.create(record);
        break;
      }
      case wire::SYNC: {
        wire::ObjectRecord record;
        whole = wire::readSync(reader, record);
        if (whole) m_copies.sync(record);
        break;
      }
      case wire::REMOVE: {
        std::int32_t id = 0;
        whole = wire::readNumber(reader, id);
        if (whole) m_copies.remove(id);
        break;
      }
      case wire::PARTICLES: {
        wire::ParticlesRecord record;
        whole = wire::readParticles(reader, record);
        if (whole) m_copies.particles(record);
        break;
      }
      case wire::AUDIO: {
        wire::AudioRecord record;
        whole = wire::readAudio(reader, record);
        if (whole) m_copies.audio(record);
        break;
      }
      case wire::FRAME:
        // One frame a message: each makes the world take a step.
        if (++frames > 1) {
          m_copies.countSkipped();
          logger().writeLog(
              "WorldMirror: Warning! A second frame in one message from the server; the rest of "
              "it is skipped.");
          endWatch(WorldMirror::STREAM_REFUSED);
          return;
        }
        whole = wire::readNumber(reader, m_server_frame);
        if (whole) beginFrame();
        break;
      case wire::UPDATE:
        endFrame();
        whole = true;
        break;
      case wire::BACKGROUND: {
        std::int32_t colour = -1;
        whole = wire::readNumber(reader, colour);
        if (whole) m_copies.background(colour);
        break;
      }
      case wire::GAME_OVER:
        endWatch(WorldMirror::SERVED_GAME_OVER);
        whole = true;
        break;
      case wire::FULL:
        endWatch(WorldMirror::SERVER_FULL);
        whole = true;
        break;
      default:
        break;
    }
    if (!whole) {
      m_copies.countSkipped();
      logger().writeLog(
          "WorldMirror: Warning! A record of kind %d from the server is cut short, "
          "too large or unknown; the rest of its message is skipped.",
          kind);
      endWatch(WorldMirror::STREAM_REFUSED);
      return;
    }
  }
}

}  // namespace qx
