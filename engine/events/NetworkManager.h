// Keeps the engine's TCP connections (IPv4) and tells interested objects about them with network
// events. One instance, reached with getInstance(); it runs when the configuration's
// `networking` is true, and the game loop gives it a turn every frame: it accepts a waiting peer
// when it listens, reads what has arrived and hands each whole message to the objects interested
// in "qx-network" as a DATA EventNetwork, and sends the queued messages whose frame has come.
//
// Nothing it does waits for a peer. Every socket is non-blocking; what a peer does not take at
// once waits in an outgoing buffer and goes out in later frames, in order; a peer that lets more
// than the configured number of bytes wait (network_max_pending) is dropped. On the wire each
// message is framed, its length as 4 bytes (little-endian) and then its bytes, so that a receiver
// sees whole messages however they were cut on the way; a peer that announces one longer than the
// configured limit (network_max_message) is closed. Other connections are never affected.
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
  int startUp() override;
  // Closes every connection (each with its close event) and the listening socket.
  void shutDown() override;

  // Only the network event types are kept here; any other type is logged and refused.
  bool isValid(std::string event_type) override;
  // Whether `event_type` is one of the network event types (routing needs no log line).
  static bool isNetworkEvent(const std::string& event_type);

  // Listens for peers on `port` (0: a free port the system picks, see getListenPort()) at
  // `address`: the loopback address unless another is given ("0.0.0.0" for every interface).
  // 0, or -1 (logged) when already listening or the address cannot be taken.
  int listen(int port, const std::string& address = "127.0.0.1");
  // The port listened on; -1 when not listening.
  int getListenPort() const;
  // Whether there is a listening socket.
  bool isServer() const { return m_sock != -1; }
  // Accepts one waiting peer and raises "qx-network-accept": its socket; -1 when none waits or
  // at the maximum number of connections; -2 on an error or without a listening socket.
  int accept();
  // Connects to a server, waiting at most `timeout_ms` for it to answer, and raises
  // "qx-network-connect": the connection's socket, or -1 (logged).
  int connect(const std::string& host, int port, int timeout_ms = 3000);
  // Closes one connection (`sock` -1: all of them, first to last), each with a
  // "qx-network-close" event; later connections move down one index. 0, or -1.
  int close(int sock);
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
  // Sends what waited for the peer, then the queued messages that are due: the sum of the
  // results of the sends.
  int sendDue();
  // Reads what has arrived on every connection without waiting and delivers each whole message
  // as a DATA EventNetwork; a peer that went away is closed. The number of messages delivered.
  int receive();
  // The frame's turn in the game loop: accept, receive, send what is due.
  void frameTurn();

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
    std::vector<char> in;      // received, not yet a whole message
    std::vector<char> out;     // framed bytes the peer has not taken yet
    std::size_t out_sent = 0;  // of `out`
  };
  int indexOf(int sock) const;
  void addConnection(int sock);
  // Closes the connection at `index` with its close event: 0, or -1.
  int closeAt(int index);
  // Sends what waits on the connection at `index`; -1 when it turned out to be gone (closed).
  int flush(int index);
  // Reads from the connection at `index` and delivers its whole messages.
  int receiveFrom(int index);

  int m_sock;  // the listening socket, -1 for none
  int m_max_connections;
  std::vector<int> m_connections;                  // in the order they were made
  std::vector<std::deque<Message>> m_send_queues;  // one per connection, same order
  std::vector<Stream> m_streams;                   // one per connection, same order
};

}  // namespace qx
