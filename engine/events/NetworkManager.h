// Keeps the engine's TCP connections (IPv4) and tells interested objects about them with network
// events. One instance, reached with getInstance(); it runs when the configuration's
// `networking` is true, and the game loop gives it a turn every frame: it accepts a waiting peer
// when it listens, reads what has arrived and hands each whole message to the objects interested
// in "qx-network" as a DATA EventNetwork, and sends the queued messages whose frame has come.
//
// Nothing it does waits for a peer, and no peer can cost it much. Every socket is non-blocking;
// what a peer does not take at once waits in an outgoing buffer and goes out in later frames, in
// order. A peer is dropped, with its close event and a log line, when more than the configured
// number of bytes wait for it (network_max_pending) or when it has taken none of its waiting
// bytes for network_send_timeout milliseconds, checked every frame (a byte counts as taken once
// the peer's system acknowledged it, so bytes our system holds still wait). On the wire each
// message is framed, its length as 4 bytes (little-endian) and then its bytes, so that a receiver
// sees whole messages however they were cut on the way; a peer that announces one longer than the
// configured limit (network_max_message) is closed. In one frame at most MESSAGES_PER_TURN messages
// and BYTES_PER_TURN bytes are taken from one connection; the rest waits, in order, for the next
// frames. A connection told to discardIncoming() has what arrives read and thrown away unparsed,
// so that what a peer that should only listen writes costs next to nothing. Other connections
// are never affected.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Manager.h"

namespace qx {

class NetworkManager : public Manager {
 public:
  static NetworkManager& getInstance();
  NetworkManager(const NetworkManager&) = delete;
  NetworkManager& operator=(const NetworkManager&) = delete;

  // 0, or -1 when already started. (The socket library needs no start-up here.)
  [[nodiscard]] int startUp() override;
  // Closes every connection (each with its close event) and the listening socket; a close handler
  // cannot make new connections meanwhile.
  void shutDown() override;

  // Only the network event types are kept here; any other type is logged and refused.
  bool isValid(std::string event_type) override;
  // Whether `event_type` is one of the network event types (routing needs no log line).
  static bool isNetworkEvent(const std::string& event_type);

  // Listens for peers on `port` (0: a free port the system picks, see getListenPort()) at
  // `address`: the loopback address unless another is given ("0.0.0.0" for every interface).
  // 0, or -1 (logged) when already listening or the address cannot be taken.
  [[nodiscard]] int listen(int port, const std::string& address = "127.0.0.1");
  // The port listened on; -1 when not listening.
  int getListenPort() const;
  // Whether there is a listening socket.
  bool isServer() const { return m_sock != -1; }
  // Accepts one waiting peer and raises "qx-network-accept": its socket; -1 when none waits or
  // at the maximum number of connections; -2 on an error or without a listening socket.
  int accept();
  // Connects to a server, waiting at most `timeout_ms` for it to answer, and raises
  // "qx-network-connect": the connection's socket, or -1 (logged).
  [[nodiscard]] int connect(const std::string& host, int port, int timeout_ms = 3000);
  // Closes one connection (`sock` -1: all there are when it is called, first to last), each
  // with a "qx-network-close" event; later connections move down one index. 0, or -1.
  int close(int sock);
  // Closes one connection as close() does, but with a reset: what still waits for the peer is
  // thrown away, and a peer that stopped reading hears of it at once. 0, or -1.
  int reset(int sock);
  // `sock` -1: whether there is any connection.
  bool isConnected(int sock) const;

  // Sends one message now: 0 when it went out or waits, in order, for the peer to take it; -1
  // (logged) when the connection is unknown or gone (a connection found gone is closed) or the
  // peer has let too much wait (it is closed).
  int send(const void* buffer, int bytes, int sock);
  // Keeps a copy of a message to be sent on `sock` in frame `frame` (the game manager's step
  // count) or later; messages on one connection go out in the order they were queued. 0, or -1
  // when the connection is unknown.
  int queue(const void* buffer, int bytes, int sock, int frame);
  // Sends what waited for the peer, closes a connection whose peer has taken none of its waiting
  // bytes for network_send_timeout ms, then sends the queued messages that are due: the sum of
  // the results of the sends.
  int sendDue();
  // Reads what has arrived on every connection without waiting and delivers each whole message
  // as a DATA EventNetwork, at most MESSAGES_PER_TURN and BYTES_PER_TURN a connection; a peer
  // that went away is closed once what it sent is delivered. The number of messages delivered.
  int receive();
  // The frame's turn in the game loop: accept, receive, send what is due.
  void frameTurn();
  // From now on what arrives on `sock` is read (at most BYTES_PER_TURN a frame) and thrown away
  // unparsed, with no DATA events and no framing errors; the peer's close or reset still closes
  // it. For a peer that is only sent to. 0, or -1 (logged) for an unknown socket.
  int discardIncoming(int sock);

  // What one connection may cost a frame. A peer sends a handful of messages a frame (a watcher
  // takes about 3 KB a second); these bounds leave room for bursts of 30,000 messages and 30 MiB
  // a second at 30 frames a second, while a flood of empty messages costs a frame about a tenth
  // of a millisecond (release build) instead of the whole frame.
  static constexpr int MESSAGES_PER_TURN = 1000;
  static constexpr int BYTES_PER_TURN = 1 << 20;

  void setMaxConnections(int max_connections);
  int getMaxConnections() const { return m_max_connections; }
  int getConnectionCount() const { return static_cast<int>(m_connections.size()); }
  // The socket of the connection with this index; -1 for none.
  int getConnection(int index) const;
  // Messages queued on the connection and not yet sent; -1 for an unknown socket.
  int getQueueLength(int sock) const;
  // Bytes that wait for the peer to take them; -1 for an unknown socket.
  int getPendingBytes(int sock) const;

 private:
  NetworkManager();
  struct Message {
    std::vector<char> bytes;
    int frame;  // sent from this step count on
  };
  // What is on the way in and out of one connection.
  struct Stream {
    // Tells the connection from a later one that the system gives the same socket number.
    std::uint64_t serial = 0;
    std::vector<char> in;          // received, not yet handed on
    std::vector<char> out;         // framed bytes the system has not taken yet
    std::size_t out_sent = 0;      // of `out`
    std::uint64_t handed = 0;      // bytes the system has taken from `out`, in all
    std::uint64_t taken = 0;       // of those, the peer had acknowledged this many at the last look
    long long stalled_since = -1;  // when `taken` last moved while bytes waited (ms); -1: none wait
    bool discard = false;          // discardIncoming()
    bool held = false;   // the last turn stopped at MESSAGES_PER_TURN: hand on before reading
    bool ended = false;  // the peer closed or reset; closed once what came is handed on
    int end_error = 0;   // the system's error for a reset, 0 for a close
  };
  int indexOf(int sock) const;
  int indexOfSerial(std::uint64_t serial) const;
  // The connections as they are now, for walks that events may change.
  std::vector<std::uint64_t> serials() const;
  void addConnection(int sock);
  // Whether connections are being closed for shutting down (none are made then); logged.
  bool refuseWhileStopping(const char* p_operation) const;
  // Closes the connection at `index` with its close event: 0, or -1.
  int closeAt(int index);
  // Sends what waits on the connection at `index`; -1 when it turned out to be gone (closed).
  int flush(int index);
  // Closes the connection at `index` (true) when its peer has taken nothing of what waits for
  // it for network_send_timeout ms.
  bool closeIfStalled(int index);
  // Sends the connection's queued messages that are due in frame `now`: the sum of the results.
  int sendQueued(std::uint64_t serial, int now);
  // Reads from the connection at `index` and delivers its whole messages.
  int receiveFrom(int index);
  // Reads without waiting what has arrived, at most BYTES_PER_TURN; kept or thrown away.
  void readFrom(int index);
  // Hands on at most MESSAGES_PER_TURN whole messages that came on the connection at `index`.
  int deliverFrom(int index);
  // Closes the connection at `index`, whose peer has gone, with its lines.
  void closeEnded(int index);

  int m_sock;  // the listening socket, -1 for none
  int m_max_connections;
  bool m_stopping = false;  // in shutDown()
  std::uint64_t m_next_serial = 1;
  std::vector<char> m_thrown;                      // where discarded bytes are read to
  std::vector<int> m_connections;                  // in the order they were made
  std::vector<std::deque<Message>> m_send_queues;  // one per connection, same order
  std::vector<Stream> m_streams;                   // one per connection, same order
};

}  // namespace qx
