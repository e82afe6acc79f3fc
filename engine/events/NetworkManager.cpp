/*
 * Each connection is one index into three parallel lists: its socket, its queue of messages for
 * later frames, and its stream of raw bytes both ways. Outgoing data goes from queue() through
 * sendQueued() to send(), which frames it into the stream's buffer, and flush() hands that buffer
 * to the system as far as it is taken. Incoming data is gathered by readFrom() and cut into
 * messages by deliverFrom(). Event handlers may close connections, which shifts the indexes, so
 * walks hold on to serials and look the index up again. Connections leave the lists only through
 * closeAt().
 */
#include "engine/events/NetworkManager.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/core/platformSockets.h"
#include "engine/events/Event.h"
#include "engine/events/EventNetwork.h"

namespace qx {

namespace {

const int FRAME_HEADER = 4;  // the message length, little-endian
// The most one read asks for; 16 such reads fill BYTES_PER_TURN.
const std::size_t READ_CHUNK = 64u << 10;
const int LISTEN_BACKLOG = 8;

// The system's description of `error` after its number; nothing when it has none.
void logSystemError(int error) {
  const std::string text = systemErrorText(error);
  if (text.empty()) return;
  logger().writeLog("\t%d - %s", error, text.c_str());
}

// Taken from the steady clock, so that setting the system's time can neither trigger nor delay the
// stall timeout in closeIfStalled().
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Goes through unsigned char because a plain char may be negative and would spoil the upper bits.
// The top byte is widened before its shift, since 0x80 << 24 does not fit an int. The bytes 05 01
// 00 00 give 5 + 256 = 261.
std::uint32_t readLength(const char* p_bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(p_bytes);
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Whether `data` starts with a whole message, or with the announcement of one over `limit`
// (which settles the connection's fate as well).
bool isWholeMessage(const std::vector<char>& data, std::uint32_t limit) {
  if (data.size() < FRAME_HEADER) return false;
  const std::uint32_t length = readLength(data.data());
  // With a limit of 1000, 10 bytes that announce 6 are whole (10 - 4 >= 6), 9 bytes are not, and
  // an announced 2000 counts however little of it has come.
  return length > limit || data.size() - FRAME_HEADER >= length;
}

// Adds to the end without touching what already waits, which keeps messages in order. A message of
// 3 bytes takes 7 in `out`; an empty one is just its header, and `buffer` may then be null.
void appendFrame(std::vector<char>& out, const void* buffer, int bytes) {
  const auto length = static_cast<std::uint32_t>(bytes);
  const char header[FRAME_HEADER] = {
      static_cast<char>(length & 0xff), static_cast<char>(length >> 8 & 0xff),
      static_cast<char>(length >> 16 & 0xff), static_cast<char>(length >> 24 & 0xff)};
  out.insert(out.end(), header, header + FRAME_HEADER);
  const char* p_bytes = static_cast<const char*>(buffer);
  out.insert(out.end(), p_bytes, p_bytes + bytes);
}

}  // namespace

NetworkManager::NetworkManager() : m_sock(-1), m_max_connections(3) {
  setType("NetworkManager");
}

NetworkManager& NetworkManager::getInstance() {
  static NetworkManager instance;
  return instance;
}

bool NetworkManager::isNetworkEvent(const std::string& event_type) {
  // Pointers to the type strings rather than copies, so the comparison uses their values at the
  // time of the call.
  static const std::string* const TYPES[] = {
      &NETWORK_EVENT,           &NETWORK_ACCEPT_EVENT, &NETWORK_CLOSE_EVENT,
      &NETWORK_CONNECT_EVENT,   &NETWORK_CREATE_EVENT, &NETWORK_DELETE_EVENT,
      &NETWORK_GAME_OVER_EVENT, &NETWORK_SYNC_EVENT,   &CUSTOM_NETWORK_EVENT,
      &KEYBOARD_NETWORK_EVENT,  &MOUSE_NETWORK_EVENT,
  };
  for (const std::string* p_type : TYPES) {
    if (*p_type == event_type) return true;
  }
  return false;
}

bool NetworkManager::isValid(std::string event_type) {
  if (isNetworkEvent(event_type)) return true;
  logger().writeLog("NetworkManager::isValid(): Error! NetworkManager does not handle %s.",
                    event_type.c_str());
  return false;
}

int NetworkManager::startUp() {
  if (isStarted()) {
    logger().writeLog("%s::startup(): Warning! %s already started.", getType().c_str(),
                      getType().c_str());
    return -1;
  }
  Manager::startUp();
  logger().writeLog(LOG_DETAIL, "NetworkManager::startUp(): successfully started.");
  return 0;
}

void NetworkManager::shutDown() {
  // A close handler that reconnects would otherwise keep the connections coming.
  m_stopping = true;
  // The connections go before the listening socket, while this manager still counts as started, so
  // close handlers run with it in working order.
  close(-1);
  m_stopping = false;
  if (m_sock != -1) {
    closeSocket(m_sock);
    m_sock = -1;
  }
  Manager::shutDown();
  logger().writeLog(LOG_DETAIL, "NetworkManager::shutDown(): successfully stopped.");
}

int NetworkManager::listen(int port, const std::string& address) {
  if (m_sock != -1) {
    logger().writeLog("NetworkManager::listen(): Error! Already listening on port %d.",
                      getListenPort());
    return -1;
  }
  int error = 0;
  // A port out of range never reaches listenAt() and leaves `error` at 0, which selects the
  // message without a system error below.
  const int sock = port < 0 || port > 65535 ? -1 : listenAt(address, port, LISTEN_BACKLOG, error);
  if (sock < 0 && error == 0) {
    logger().writeLog("NetworkManager::listen(): Error! Cannot listen at '%s' port %d.",
                      address.c_str(), port);
    return -1;
  }
  if (sock < 0) {
    logger().writeLog(
        "NetworkManager::listen(): Error! Cannot listen at %s port %d:", address.c_str(), port);
    logSystemError(error);
    return -1;
  }
  m_sock = sock;
  logger().writeLog(LOG_PROGRESS, "NetworkManager::listen(): Listening at %s port %d.",
                    address.c_str(), getListenPort());
  return 0;
}

int NetworkManager::getListenPort() const {
  // Asks the socket instead of remembering the argument of listen(), which may have been 0.
  return m_sock == -1 ? -1 : boundPort(m_sock);
}

bool NetworkManager::refuseWhileStopping(const char* p_operation) const {
  if (!m_stopping) return false;
  logger().writeLog("NetworkManager::%s(): Error! Shutting down: no new connections.", p_operation);
  return true;
}

int NetworkManager::accept() {
  if (m_sock == -1) {
    logger().writeLog("NetworkManager::accept(): Error! Not setup as server.");
    return -2;
  }
  if (refuseWhileStopping("accept")) return -2;
  // Checked before a peer is taken, so one that comes at the maximum stays in the system's backlog
  // and can be accepted once a connection closes. Only accept() looks at this limit; connect()
  // adds to the count without asking.
  if (getConnectionCount() >= m_max_connections) {
    logger().writeLog(LOG_TRACE_FINE,
                      "NetworkManager::accept(): Won't check for new connetions since at max.");
    logger().writeLog(LOG_TRACE_FINE, "\tUse NM.setMaxConnections() to change max.");
    return -1;
  }
  int error = 0;
  const int sock = acceptWaiting(m_sock, error);
  if (sock < 0 && error == 0) {
    logger().writeLog(LOG_TRACE, "NetworkManager::accept(): No new connection. Not blocking.");
    return -1;
  }
  if (sock < 0) {
    logger().writeLog("NetworkManager::accept(): Error! accept() returned:");
    logSystemError(error);
    return -2;
  }
  logger().writeLog(LOG_PROGRESS, "NetworkManager::accept(): New connection, socket %d.", sock);
  // Listed before the event is raised, so that a handler can already send on the new socket. The
  // handler may also close it, in which case the socket returned below is no longer connected.
  addConnection(sock);
  EventNetworkAccept accepted(ACCEPT);
  accepted.setSocket(sock);
  accepted.setBytes(0);
  onEvent(&accepted);
  return sock;
}

int NetworkManager::connect(const std::string& host, int port, int timeout_ms) {
  if (refuseWhileStopping("connect")) return -1;
  int error = 0;
  // The answer is awaited here, once, for a bounded time; afterwards nothing waits.
  const int sock = port < 1 || port > 65535 ? -1 : connectTo(host, port, timeout_ms, error);
  if (sock < 0 && error == 0) {
    logger().writeLog("NetworkManager::connect(): Error! Cannot find %s port %d.", host.c_str(),
                      port);
    return -1;
  }
  if (sock < 0) {
    logger().writeLog(
        "NetworkManager::connect(): Error! Cannot connect to %s port %d:", host.c_str(), port);
    logSystemError(error);
    return -1;
  }
  logger().writeLog(LOG_PROGRESS, "NetworkManager::connect(): Connected to %s port %d, socket %d.",
                    host.c_str(), port, sock);
  addConnection(sock);
  EventNetworkConnect connected(CONNECT);
  connected.setSocket(sock);
  connected.setBytes(0);
  onEvent(&connected);
  return sock;
}

// The three lists must grow together, and closeAt() shrinks them together, since one index is used
// for all. Growing may move the streams in memory, so a Stream reference must not be used after
// anything that can add a connection.
void NetworkManager::addConnection(int sock) {
  m_connections.push_back(sock);
  m_send_queues.emplace_back();
  m_streams.emplace_back();
  m_streams.back().serial = m_next_serial++;
}

int NetworkManager::indexOf(int sock) const {
  for (int i = 0; i < getConnectionCount(); i++) {
    if (m_connections[i] == sock) return i;
  }
  return -1;
}

// Finds where a connection is now, or -1 once it has closed. Serials only count up, so a new
// connection on a reused socket number is not mistaken for the old one.
int NetworkManager::indexOfSerial(std::uint64_t serial) const {
  for (int i = 0; i < getConnectionCount(); i++) {
    if (m_streams[i].serial == serial) return i;
  }
  return -1;
}

std::vector<std::uint64_t> NetworkManager::serials() const {
  std::vector<std::uint64_t> found;
  for (const Stream& stream : m_streams) found.push_back(stream.serial);
  return found;
}

int NetworkManager::getConnection(int index) const {
  return index >= 0 && index < getConnectionCount() ? m_connections[index] : -1;
}

int NetworkManager::getQueueLength(int sock) const {
  int index = indexOf(sock);
  return index < 0 ? -1 : static_cast<int>(m_send_queues[index].size());
}

int NetworkManager::getPendingBytes(int sock) const {
  int index = indexOf(sock);
  if (index < 0) return -1;
  const Stream& stream = m_streams[index];
  // Counts framed bytes, headers included: with 1000 bytes in `out` and 400 of them sent, 600
  // wait. Bytes the system has taken but the peer has not acknowledged are left out;
  // closeIfStalled() adds those.
  return static_cast<int>(stream.out.size() - stream.out_sent);
}

void NetworkManager::setMaxConnections(int max_connections) {
  m_max_connections = max_connections;
}

// When the system refuses the close, the connection stays listed and no event is raised. Otherwise
// the index, and any reference into the lists, is stale afterwards, and the handler may have
// changed the lists further.
int NetworkManager::closeAt(int index) {
  int sock = m_connections[index];
  if (const int error = closeSocket(sock); error != 0) {
    logger().writeLog("NetworkManager::close(): Error! close() returned:");
    logSystemError(error);
    return -1;
  }
  EventNetworkClose closed(CLOSE);
  closed.setSocket(sock);
  closed.setBytes(0);
  // Gone from the lists before anyone hears of it, so that a handler sees it closed.
  m_connections.erase(m_connections.begin() + index);
  m_send_queues.erase(m_send_queues.begin() + index);
  m_streams.erase(m_streams.begin() + index);
  onEvent(&closed);
  return 0;
}

int NetworkManager::close(int sock) {
  if (sock == -1) {
    // The connections there are now; those that handlers make meanwhile stay open.
    for (std::uint64_t serial : serials()) {
      const int index = indexOfSerial(serial);
      // A connection that a handler closed earlier in this walk has no index any more and is
      // passed over.
      if (index >= 0 && closeAt(index) != 0) return -1;
    }
    return 0;
  }
  int index = indexOf(sock);
  if (index < 0) {
    logger().writeLog("NetworkManager::close(): Error! Socket %d not found.", sock);
    return -1;
  }
  return closeAt(index);
}

int NetworkManager::reset(int sock) {
  // The reset has to be set on the socket while it is still open. An unknown socket is left to
  // close(), which logs it and returns -1.
  if (indexOf(sock) >= 0) resetOnClose(sock);
  return close(sock);
}

bool NetworkManager::isConnected(int sock) const {
  if (sock == -1) return !m_connections.empty();
  if (indexOf(sock) >= 0) return true;
  logger().writeLog("NetworkManager::isConnected(): Warning! Socket %d not connected.", sock);
  return false;
}

// Sends from `out_sent` on until everything is out or the system takes no more, which is no error:
// the rest stays for the next call. After a failure that closed the connection, `stream` and
// `index` must not be used, so callers stop at -1.
int NetworkManager::flush(int index) {
  Stream& stream = m_streams[index];
  int sock = m_connections[index];
  while (stream.out_sent < stream.out.size()) {
    const IoResult sent =
        sendSome(sock, stream.out.data() + stream.out_sent, stream.out.size() - stream.out_sent);
    if (sent.status == IoStatus::WOULD_BLOCK) break;
    if (sent.status == IoStatus::FAILED) {
      logger().writeLog("NetworkManager::send(): Error! Return is -1.");
      logSystemError(sent.error);
      if (connectionGone(sent.error)) {
        logger().writeLog(LOG_PROGRESS, "\tsocket is closed");
        closeAt(index);
      }
      return -1;
    }
    stream.out_sent += sent.bytes;
    stream.handed += sent.bytes;
  }
  if (stream.out_sent == stream.out.size()) {
    stream.out.clear();
    stream.out_sent = 0;
  } else if (stream.out_sent > (1u << 20) && stream.out_sent * 2 > stream.out.size()) {
    // Drop what went out once it is the larger part, so that waiting bytes move rarely.
    stream.out.erase(stream.out.begin(), stream.out.begin() + stream.out_sent);
    stream.out_sent = 0;
  }
  return 0;
}

int NetworkManager::send(const void* buffer, int bytes, int sock) {
  if (!isConnected(sock)) {
    logger().writeLog("NetworkManager::send(): Error! Socket %d not connected. Unable to send.",
                      sock);
    return -1;
  }
  if (bytes < 0 || (bytes > 0 && buffer == nullptr)) {
    logger().writeLog("NetworkManager::send(): Error! No message of %d bytes to send.", bytes);
    return -1;
  }
  logger().writeLog(LOG_TRACE, "NetworkManager::send(): Socket %d. Calling ::send()...", sock);
  int index = indexOf(sock);
  Stream& stream = m_streams[index];
  // Noted before the new frame is added, so that the line about a waiting rest is logged when a
  // backlog begins and not for each message added to it.
  const std::size_t waited = stream.out.size() - stream.out_sent;
  appendFrame(stream.out, buffer, bytes);
  // The new frame stands behind older waiting bytes, so those go out first. On -1 the connection
  // may be gone and `stream` with it.
  if (flush(index) != 0) return -1;
  const int waiting = getPendingBytes(sock);
  if (waiting > Config::getInstance().getNetworkMaxPending()) {
    logger().writeLog(
        "NetworkManager::send(): Error! Socket %d is not taking its messages: %d bytes wait "
        "(network_max_pending %d). Closing it.",
        sock, waiting, Config::getInstance().getNetworkMaxPending());
    resetOnClose(sock);
    close(sock);
    return -1;
  }
  // With nothing waiting before, the rest belongs wholly to this message: 100 bytes make a frame
  // of 104, and 30 waiting means 74 sent.
  if (waiting > 0 && waited == 0) {
    logger().writeLog(LOG_DETAIL,
                      "NetworkManager::send(): %d of %d bytes sent; the rest waits for the peer.",
                      bytes + FRAME_HEADER - waiting, bytes + FRAME_HEADER);
  }
  return 0;
}

int NetworkManager::queue(const void* buffer, int bytes, int sock, int frame) {
  int index = indexOf(sock);
  if (index < 0 || bytes < 0 || (bytes > 0 && buffer == nullptr)) {
    logger().writeLog("NetworkManager::queue(): Error! Socket %d not connected. Unable to queue.",
                      sock);
    return -1;
  }
  const char* p_bytes = static_cast<const char*>(buffer);
  // The bytes are copied, so the caller may reuse its buffer at once. They are framed only when
  // send() takes them, and until then do not count as pending.
  m_send_queues[index].push_back(Message{std::vector<char>(p_bytes, p_bytes + bytes), frame});
  return 0;
}

bool NetworkManager::closeIfStalled(int index) {
  Stream& stream = m_streams[index];
  const int sock = m_connections[index];
  // Bytes in the system's send buffer count as waiting too; otherwise a peer that stopped reading
  // would seem to have taken them. With 5000 handed over and 2000 unacknowledged, 3000 are taken,
  // and with 1000 more in `out`, 3000 wait. The minimum keeps the unsigned difference from
  // wrapping below zero.
  const std::size_t held = unacknowledgedBytes(sock);
  const std::uint64_t taken = stream.handed - std::min<std::uint64_t>(held, stream.handed);
  const std::size_t waiting = stream.out.size() - stream.out_sent + held;
  const long long now = nowMs();
  // Any progress restarts the clock, however small, so a slow peer is kept and only one that takes
  // nothing for the whole timeout is dropped. The first look with bytes waiting just starts the
  // clock.
  if (waiting == 0 || taken != stream.taken || stream.stalled_since < 0) {
    stream.taken = taken;
    stream.stalled_since = waiting == 0 ? -1 : now;
    return false;
  }
  const int timeout = Config::getInstance().getNetworkSendTimeout();
  const long long stalled = now - stream.stalled_since;
  if (stalled < timeout) return false;
  logger().writeLog(
      "NetworkManager::sendDue(): Error! Socket %d has taken none of its %zu waiting bytes for "
      "%lld ms (network_send_timeout %d). Closing it.",
      sock, waiting, stalled, timeout);
  resetOnClose(sock);
  closeAt(index);
  return true;
}

int NetworkManager::sendQueued(std::uint64_t serial, int now) {
  int sum = 0;
  int index;
  // Only the front message is looked at, so a later frame holds back what was queued behind it:
  // with frames 10 and 5 queued in that order, nothing goes at step 7 and both go at step 10. The
  // index is looked up each time because send() may close the connection.
  while ((index = indexOfSerial(serial)) >= 0 && !m_send_queues[index].empty() &&
         m_send_queues[index].front().frame <= now) {
    // Taken out of the queue before sending, because a send that closes the connection destroys
    // the queue.
    Message message = std::move(m_send_queues[index].front());
    m_send_queues[index].pop_front();
    sum += send(message.bytes.data(), static_cast<int>(message.bytes.size()), m_connections[index]);
  }
  return sum;
}

int NetworkManager::sendDue() {
  int sum = 0;
  const int now = GameManager::getInstance().getStepCount();
  // Sends may close connections, which moves the later ones down: walk by connection.
  for (std::uint64_t serial : serials()) {
    const int index = indexOfSerial(serial);
    // Older bytes are flushed before the stall check, so it judges what is left after this frame's
    // attempt. A connection that failed or was closed sends nothing more this turn; its failure is
    // not added to the sum.
    if (index < 0 || flush(index) != 0 || closeIfStalled(index)) continue;
    sum += sendQueued(serial, now);
  }
  return sum;
}

void NetworkManager::readFrom(int index) {
  Stream& stream = m_streams[index];
  const int sock = m_connections[index];
  // Discarded bytes share one scratch buffer, overwritten from its start by each read, so they
  // take no more than one chunk of memory. Kept bytes are added behind the part of a message left
  // from earlier turns.
  std::vector<char>& data = stream.discard ? m_thrown : stream.in;
  std::size_t read = 0;
  while (read < static_cast<std::size_t>(BYTES_PER_TURN)) {
    const std::size_t used = stream.discard ? 0 : data.size();
    const std::size_t chunk = std::min(READ_CHUNK, BYTES_PER_TURN - read);
    // Grown to make room for the read, then cut back to what came, so that no unread filler is
    // parsed as a message.
    data.resize(used + chunk);
    const IoResult got = receiveSome(sock, data.data() + used, chunk);
    data.resize(used + got.bytes);
    if (got.status == IoStatus::DONE) {
      read += got.bytes;
      continue;
    }
    if (got.status != IoStatus::WOULD_BLOCK) {
      // Only noted here: messages that came before the end still have to be delivered, and
      // deliverFrom() closes the connection after them.
      stream.ended = true;
      stream.end_error = got.error;
    }
    break;
  }
}

int NetworkManager::deliverFrom(int index) {
  const int sock = m_connections[index];
  const std::uint64_t serial = m_streams[index].serial;
  const std::uint32_t limit =
      static_cast<std::uint32_t>(Config::getInstance().getNetworkMaxMessage());
  // The bytes are taken out of the stream while their messages are handled: a handler may close
  // this connection or others, or have this one discarded.
  std::vector<char> data = std::move(m_streams[index].in);
  int delivered = 0;
  std::size_t at = 0;
  // `at` is the start of the next frame: messages of 5 and 3 bytes move it from 0 to 9 and then to
  // 16. Erasing once after the loop spares moving the remaining bytes for every message.
  while (delivered < MESSAGES_PER_TURN && data.size() - at >= FRAME_HEADER) {
    std::uint32_t length = readLength(data.data() + at);
    // Tested before waiting for the rest, so an oversized message is never gathered in memory.
    if (length > limit) {
      logger().writeLog(
          "NetworkManager::receive(): Error! Socket %d announced a message of %u bytes "
          "(network_max_message %u). Closing it.",
          sock, length, limit);
      closeAt(index);
      return delivered;
    }
    if (data.size() - at - FRAME_HEADER < length) break;
    EventNetwork message(DATA);
    message.setSocket(sock);
    message.setData(data.data() + at + FRAME_HEADER, static_cast<int>(length));
    at += FRAME_HEADER + length;
    onEvent(&message);
    delivered++;
    // The handler may have closed connections before this one and moved it down, so the old index
    // cannot be trusted.
    index = indexOfSerial(serial);
    if (index < 0) return delivered;  // a handler closed it
    // Returning drops the local `data`, so messages behind the current one are thrown away as
    // well, as discarding demands.
    if (m_streams[index].discard) return delivered;
  }
  Stream& stream = m_streams[index];
  data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(at));
  stream.in = std::move(data);
  // Set only when another message is ready: after exactly 1000 messages with half a frame left it
  // stays false, and the next turn reads on. If the peer has gone, closing waits over as many
  // turns as the held messages need.
  stream.held = delivered == MESSAGES_PER_TURN && isWholeMessage(stream.in, limit);
  if (stream.ended && !stream.held) closeEnded(index);
  return delivered;
}

void NetworkManager::closeEnded(int index) {
  const int sock = m_connections[index];
  const Stream& stream = m_streams[index];
  if (stream.end_error != 0) {
    logger().writeLog("NetworkManager::receive(): Error! Socket %d:", sock);
    logSystemError(stream.end_error);
  } else {
    logger().writeLog(LOG_PROGRESS, "NetworkManager::receive(): Socket %d closed by the peer.",
                      sock);
  }
  // Whole messages have been handed on by now, so bytes left here are the start of one that cannot
  // be completed.
  if (!stream.in.empty()) {
    logger().writeLog(
        "NetworkManager::receive(): Warning! Socket %d ended inside a message "
        "(%d bytes of it came).",
        sock, static_cast<int>(stream.in.size()));
  }
  closeAt(index);
}

int NetworkManager::receiveFrom(int index) {
  const Stream& stream = m_streams[index];
  // Held messages are handed on before more is read, so that what waits stays bounded.
  if (!stream.ended && (stream.discard || !stream.held)) readFrom(index);
  return deliverFrom(index);
}

int NetworkManager::receive() {
  int delivered = 0;
  // Connections that handlers make during this walk are not in the list and get their first read
  // in the next turn.
  for (std::uint64_t serial : serials()) {
    const int index = indexOfSerial(serial);
    if (index >= 0) delivered += receiveFrom(index);
  }
  return delivered;
}

int NetworkManager::discardIncoming(int sock) {
  const int index = indexOf(sock);
  if (index < 0) {
    logger().writeLog("NetworkManager::discardIncoming(): Error! Socket %d not found.", sock);
    return -1;
  }
  Stream& stream = m_streams[index];
  stream.discard = true;
  stream.held = false;
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<char>().swap(stream.in);
  return 0;
}

// Receiving comes before sending, so answers that handlers queue for the current frame still go
// out in it. One peer is accepted a turn; others wait in the backlog.
void NetworkManager::frameTurn() {
  if (isServer()) accept();
  receive();
  if (isConnected(-1)) sendDue();
}

}  // namespace qx
