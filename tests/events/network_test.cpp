// The network manager on the loopback interface with real sockets: peers are plain sockets of
// this test (or of a child process), the manager's frame turn is called as the game loop would.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/events/EventNetwork.h"
#include "engine/events/EventStep.h"
#include "engine/events/NetworkManager.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/loopback.h"
#include "tests/support/poll.h"
#include "tests/support/world.h"

using qxtest::LogCapture;
using qxtest::waitUntil;

namespace {

// What the manager told the objects interested in network events.
struct Heard {
  std::string type;
  int label;
  int socket;
  std::string data;
};

class Recorder : public qx::Object {
 public:
  Recorder() {
    setSolidness(qx::SPECTRAL);
    for (const std::string* p_type : {&qx::NETWORK_EVENT, &qx::NETWORK_ACCEPT_EVENT,
                                      &qx::NETWORK_CLOSE_EVENT, &qx::NETWORK_CONNECT_EVENT})
      registerInterest(*p_type);
  }
  int eventHandler(const qx::Event* p_e) override {
    const auto* p_net = static_cast<const qx::EventNetwork*>(p_e);
    std::string data;
    if (p_net->getData() != nullptr) data.assign(p_net->getData(), p_net->getBytes());
    heard.push_back({p_e->getType(), p_net->getLabel(), p_net->getSocket(), data});
    if (on_heard) on_heard(heard.back());
    return 1;
  }
  std::vector<int> sockets(const std::string& type) const {
    std::vector<int> found;
    for (const Heard& h : heard)
      if (h.type == type) found.push_back(h.socket);
    return found;
  }
  std::vector<std::string> messages(int socket) const {
    std::vector<std::string> found;
    for (const Heard& h : heard)
      if (h.type == qx::NETWORK_EVENT && h.socket == socket) found.push_back(h.data);
    return found;
  }
  std::vector<Heard> heard;
  std::function<void(const Heard&)> on_heard;  // what a game would do on hearing it
};

// A message as it goes over the wire: its length in 4 bytes, little-endian, then its bytes.
std::string framed(const std::string& body) {
  auto n = static_cast<std::uint32_t>(body.size());
  std::string header{static_cast<char>(n & 0xff), static_cast<char>(n >> 8 & 0xff),
                     static_cast<char>(n >> 16 & 0xff), static_cast<char>(n >> 24 & 0xff)};
  return header + body;
}

// A peer of our own: a blocking socket connected to the manager's port on the loopback address.
int dial(int port) {
  return qxtest::dialLoopback(port);
}

void writeAll(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    ASSERT_GT(n, 0);
    at += static_cast<size_t>(n);
  }
}

// Reads what the peer got until the manager closes it; the messages unframed.
std::vector<std::string> readUntilClosed(int fd) {
  std::string all;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<size_t>(n));
  std::vector<std::string> messages;
  size_t at = 0;
  while (all.size() - at >= 4) {
    auto p = reinterpret_cast<const unsigned char*>(all.data() + at);
    size_t length = p[0] | p[1] << 8 | p[2] << 16 | static_cast<size_t>(p[3]) << 24;
    if (all.size() - at - 4 < length) break;
    messages.push_back(all.substr(at + 4, length));
    at += 4 + length;
  }
  return messages;
}

// Writes what the peer's socket takes now of `bytes` from `at` on, without waiting.
void feed(int fd, const std::string& bytes, size_t& at) {
  while (at < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

// Bytes that have arrived on `fd` and wait to be read.
int arrived(int fd) {
  int count = -1;
  return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

// Writes all of `bytes` from `peer` so that they wait, whole, at `sock` (both sockets' buffers
// made room for 8 MiB); false when this system's buffers cannot hold them.
bool waitingWhole(int sock, int peer, const std::string& bytes) {
  int room = 8 << 20;
  setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  setsockopt(peer, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  size_t written = 0;
  return waitUntil(
      [&] {
        feed(peer, bytes, written);
        return arrived(sock) == static_cast<int>(bytes.size());
      },
      5, 1);
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

class Network : public testing::Test {
 protected:
  void SetUp() override {
    qx::LogManager::getInstance().setLogLevel(20);
    qxtest::startWorld();
    ASSERT_EQ(nm.startUp(), 0);
    p_recorder = new Recorder;
  }
  void TearDown() override {
    if (nm.isStarted()) nm.shutDown();
    qx::WorldManager::getInstance().shutDown();  // deletes the recorder
    for (int fd : peers) close(fd);
  }
  void listen() {
    ASSERT_EQ(nm.listen(0), 0);
    port = nm.getListenPort();
    ASSERT_GT(port, 0);
  }
  // A peer connected and accepted: its socket on our side.
  int acceptPeer(int& peer) {
    peer = dial(port);
    peers.push_back(peer);
    int sock = -1;
    EXPECT_TRUE(waitUntil([&] { return (sock = nm.accept()) >= 0; }, 5));
    return sock;
  }
  bool turnUntil(const std::function<bool()>& condition) {
    return waitUntil(
        [&] {
          nm.frameTurn();
          return condition();
        },
        10, 5);
  }

  LogCapture capture;
  qx::NetworkManager& nm = qx::NetworkManager::getInstance();
  Recorder* p_recorder = nullptr;
  int port = -1;
  std::vector<int> peers;
};

}  // namespace

TEST_F(Network, ListensOnLoopbackOnlyUnlessTold) {
  EXPECT_EQ(nm.accept(), -2);
  EXPECT_TRUE(capture.has("NetworkManager::accept(): Error! Not setup as server."));
  EXPECT_EQ(nm.listen(0, "not-an-address"), -1);
  EXPECT_FALSE(nm.isServer());
  ASSERT_NO_FATAL_FAILURE(listen());
  EXPECT_TRUE(nm.isServer());
  EXPECT_EQ(nm.listen(0), -1);  // once
  sockaddr_in where{};
  socklen_t size = sizeof where;
  int peer = dial(port);
  peers.push_back(peer);
  ASSERT_EQ(getpeername(peer, reinterpret_cast<sockaddr*>(&where), &size), 0);
  EXPECT_EQ(ntohl(where.sin_addr.s_addr), INADDR_LOOPBACK);
  // Nothing else is reachable: listening on every interface is asked for by address.
  EXPECT_EQ(nm.isConnected(-1), false);
}

TEST_F(Network, ThreeConnectionsThenTheFourthWaitsAndCloseAllGoesInOrder) {
  ASSERT_NO_FATAL_FAILURE(listen());
  int peer[4];
  std::vector<int> accepted;
  for (int i = 0; i < 3; i++) accepted.push_back(acceptPeer(peer[i]));
  EXPECT_EQ(p_recorder->sockets(qx::NETWORK_ACCEPT_EVENT), accepted);
  EXPECT_EQ(nm.getConnectionCount(), 3);

  peer[3] = dial(port);
  peers.push_back(peer[3]);
  EXPECT_EQ(nm.accept(), -1);
  std::vector<std::string> lines = capture.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "NetworkManager::accept(): Won't check for new connetions since at max.");
  EXPECT_EQ(lines.back(), "\tUse NM.setMaxConnections() to change max.");
  EXPECT_EQ(nm.getConnectionCount(), 3);

  EXPECT_EQ(nm.close(-1), 0);
  EXPECT_EQ(p_recorder->sockets(qx::NETWORK_CLOSE_EVENT), accepted);
  EXPECT_FALSE(nm.isConnected(-1));
  char byte;
  for (int i = 0; i < 3; i++) EXPECT_EQ(read(peer[i], &byte, 1), 0) << "peer " << i;
  // Room again: the waiting peer is taken.
  EXPECT_GE(nm.accept(), 0);
}

TEST_F(Network, UnknownSocketsAreRefusedWithTheirLines) {
  ASSERT_NO_FATAL_FAILURE(listen());
  EXPECT_FALSE(nm.isConnected(-1));
  EXPECT_TRUE(capture.lines().empty() ||
              capture.lines().back().find("isConnected") == std::string::npos);
  EXPECT_EQ(nm.send("abc", 3, 12345), -1);
  std::vector<std::string> lines = capture.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "NetworkManager::isConnected(): Warning! Socket 12345 not connected.");
  EXPECT_EQ(lines.back(),
            "NetworkManager::send(): Error! Socket 12345 not connected. Unable to send.");
  EXPECT_EQ(nm.close(12345), -1);
  EXPECT_EQ(nm.queue("abc", 3, 12345, 0), -1);
}

TEST_F(Network, ClosingTheFirstMovesTheSecondDownWithItsQueue) {
  ASSERT_NO_FATAL_FAILURE(listen());
  int peer0, peer1;
  int first = acceptPeer(peer0);
  int second = acceptPeer(peer1);
  ASSERT_EQ(nm.queue("later", 5, second, 1000), 0);
  ASSERT_EQ(nm.close(first), 0);
  EXPECT_EQ(nm.getConnection(0), second);
  EXPECT_EQ(nm.getQueueLength(second), 1);
}

TEST_F(Network, QueuedMessagesGoOutInOrderOnceDue) {
  ASSERT_NO_FATAL_FAILURE(listen());
  int peer;
  int sock = acceptPeer(peer);
  // The loop has not run: the step count is 0. A message due later holds back those behind it.
  ASSERT_EQ(nm.queue("now", 3, sock, 0), 0);
  ASSERT_EQ(nm.queue("later", 5, sock, 7), 0);
  ASSERT_EQ(nm.queue("behind", 6, sock, 0), 0);
  EXPECT_EQ(nm.sendDue(), 0);
  EXPECT_EQ(nm.getQueueLength(sock), 2);
  ASSERT_EQ(nm.send("direct", 6, sock), 0);
  nm.close(sock);
  EXPECT_EQ(readUntilClosed(peer), (std::vector<std::string>{"now", "direct"}));
}

TEST_F(Network, MessagesArriveWholeHoweverTheyAreCut) {
  ASSERT_NO_FATAL_FAILURE(listen());
  int peer;
  int sock = acceptPeer(peer);
  // One message a byte at a time, a turn after each byte: nothing until its last byte.
  std::string one = framed("split across many reads");
  for (size_t i = 0; i < one.size(); i++) {
    writeAll(peer, one.substr(i, 1));
    if (i + 1 < one.size()) {
      // The turn reads the byte once it has arrived.
      pollfd arrived{sock, POLLIN, 0};
      ASSERT_EQ(poll(&arrived, 1, 5000), 1);
      nm.frameTurn();
      ASSERT_TRUE(p_recorder->messages(sock).empty()) << "after byte " << i;
    }
  }
  ASSERT_TRUE(turnUntil([&] { return p_recorder->messages(sock).size() == 1; }));
  EXPECT_EQ(p_recorder->messages(sock)[0], "split across many reads");

  // Many messages in one write, an empty one and one of 300 KB among them: each whole, in order.
  std::vector<std::string> sent;
  std::string all;
  for (int i = 0; i < 200; i++) {
    sent.push_back(i == 50    ? ""
                   : i == 100 ? std::string(300000, 'x')
                              : "message " + std::to_string(i));
    all += framed(sent.back());
  }
  writeAll(peer, all);
  ASSERT_TRUE(turnUntil([&] { return p_recorder->messages(sock).size() == 201; }));
  std::vector<std::string> got = p_recorder->messages(sock);
  EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), sent);
  int data_labels = 0;
  for (const Heard& h : p_recorder->heard)
    data_labels += h.type == qx::NETWORK_EVENT && h.label == qx::DATA;
  EXPECT_EQ(data_labels, 201);
}

TEST_F(Network, AnOversizedMessageClosesOnlyItsConnection) {
  qx::Config::getInstance().loadConfig("network_max_message:1000,");
  ASSERT_NO_FATAL_FAILURE(listen());
  int bad_peer, good_peer;
  int bad = acceptPeer(bad_peer);
  int good = acceptPeer(good_peer);
  writeAll(bad_peer, framed(std::string(1001, 'b')));
  writeAll(good_peer, framed(std::string(1000, 'g')));
  ASSERT_TRUE(turnUntil([&] { return !p_recorder->messages(good).empty(); }));
  EXPECT_TRUE(p_recorder->messages(bad).empty());
  EXPECT_EQ(p_recorder->sockets(qx::NETWORK_CLOSE_EVENT), std::vector<int>{bad});
  EXPECT_TRUE(capture.has("NetworkManager::receive(): Error! Socket " + std::to_string(bad) +
                          " announced a message of 1001 bytes (network_max_message 1000). "
                          "Closing it."));
  EXPECT_EQ(nm.getConnectionCount(), 1);
  EXPECT_EQ(p_recorder->messages(good)[0], std::string(1000, 'g'));
}

TEST_F(Network, APeerKilledInsideAMessageIsClosedAndNothingElseHappens) {
  ASSERT_NO_FATAL_FAILURE(listen());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = dial(port);
    std::string half = framed(std::string(100, 'h')).substr(0, 50);
    if (fd < 0 || write(fd, half.data(), half.size()) != 50) _exit(1);
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  int sock = -1;
  ASSERT_TRUE(turnUntil([&] { return !p_recorder->sockets(qx::NETWORK_CLOSE_EVENT).empty(); }));
  sock = p_recorder->sockets(qx::NETWORK_ACCEPT_EVENT).at(0);
  EXPECT_EQ(p_recorder->sockets(qx::NETWORK_CLOSE_EVENT), std::vector<int>{sock});
  EXPECT_TRUE(p_recorder->messages(sock).empty());
  EXPECT_TRUE(capture.has("NetworkManager::receive(): Warning! Socket " + std::to_string(sock) +
                          " ended inside a message (50 bytes of it came)."));
}

TEST_F(Network, ConnectingToAServerRaisesTheConnectEventAndCarriesMessagesBothWays) {
  ASSERT_NO_FATAL_FAILURE(listen());
  int client = nm.connect("127.0.0.1", port);
  ASSERT_GE(client, 0);
  EXPECT_EQ(p_recorder->sockets(qx::NETWORK_CONNECT_EVENT), std::vector<int>{client});
  EXPECT_EQ(p_recorder->heard.back().label, qx::CONNECT);
  ASSERT_TRUE(turnUntil([&] { return !p_recorder->sockets(qx::NETWORK_ACCEPT_EVENT).empty(); }));
  int server_side = p_recorder->sockets(qx::NETWORK_ACCEPT_EVENT)[0];
  ASSERT_EQ(nm.send("ping", 4, client), 0);
  ASSERT_EQ(nm.send("pong", 4, server_side), 0);
  ASSERT_TRUE(turnUntil([&] {
    return !p_recorder->messages(server_side).empty() && !p_recorder->messages(client).empty();
  }));
  EXPECT_EQ(p_recorder->messages(server_side)[0], "ping");
  EXPECT_EQ(p_recorder->messages(client)[0], "pong");

  // Nobody listens on a port just given up.
  int free_port = nm.getListenPort();
  nm.shutDown();
  ASSERT_EQ(nm.startUp(), 0);
  EXPECT_EQ(nm.connect("127.0.0.1", free_port, 1000), -1);
  EXPECT_TRUE(capture.has("NetworkManager::connect(): Error! Cannot connect to 127.0.0.1 port " +
                          std::to_string(free_port) + ":"));
}

// A peer that takes none of the bytes waiting for it is closed once network_send_timeout has
// passed with nothing taken, even when the system took them all off our hands (they are taken
// once the peer acknowledged them); one that takes them slowly is kept however long that takes.
TEST_F(Network, APeerThatTakesNothingForTheSendTimeoutIsClosedASlowOneIsKept) {
  qx::Config::getInstance().loadConfig("network_send_timeout:1000,");
  ASSERT_NO_FATAL_FAILURE(listen());
  int stalled_peer, slow_peer;
  int stalled = acceptPeer(stalled_peer);
  int slow = acceptPeer(slow_peer);
  const std::string small(256 << 10, 's');
  ASSERT_EQ(nm.send(small.data(), static_cast<int>(small.size()), stalled), 0);
  ASSERT_EQ(nm.getPendingBytes(stalled), 0);  // all in the system: nothing waits here
  const std::string block(4 << 20, 'w');
  ASSERT_EQ(nm.send(block.data(), static_cast<int>(block.size()), slow), 0);
  const auto start = std::chrono::steady_clock::now();
  size_t taken = 0;
  auto takeSome = [&] {
    char buffer[16 << 10];
    ssize_t n = recv(slow_peer, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) taken += static_cast<size_t>(n);
  };
  ASSERT_TRUE(turnUntil([&] {
    takeSome();
    return !p_recorder->sockets(qx::NETWORK_CLOSE_EVENT).empty();
  }));
  EXPECT_GE(millisecondsSince(start), 1000);
  EXPECT_EQ(p_recorder->sockets(qx::NETWORK_CLOSE_EVENT), std::vector<int>{stalled});
  const std::string line = "NetworkManager::sendDue(): Error! Socket " + std::to_string(stalled) +
                           " has taken none of its %lld waiting bytes for %lld ms "
                           "(network_send_timeout 1000). Closing it.%n";
  int found = 0;
  for (const std::string& text : capture.lines()) {
    long long waiting = 0, ms = 0;
    int length = 0;
    if (std::sscanf(text.c_str(), line.c_str(), &waiting, &ms, &length) != 2 ||
        static_cast<size_t>(length) != text.size())
      continue;
    found++;
    EXPECT_GT(waiting, 0);
    EXPECT_GE(ms, 1000);
  }
  EXPECT_EQ(found, 1);

  ASSERT_TRUE(turnUntil([&] {
    takeSome();
    return taken == block.size() + 4;
  }));
  EXPECT_GT(millisecondsSince(start), 1000);  // the slow peer took longer than the timeout
  EXPECT_TRUE(nm.isConnected(slow));
}

// A peer that floods and leaves: each turn hands on at most a thousand of its messages and reads
// nothing more while whole ones wait; the rest wait, in order, for later turns, none is lost,
// and the peer's leaving is heard after its last message.
TEST_F(Network, AFloodOfMessagesIsHandedOnAThousandATurnInOrder) {
  ASSERT_NO_FATAL_FAILURE(listen());
  int peer;
  int sock = acceptPeer(peer);
  const int COUNT = 300000;  // more than one turn reads
  std::vector<std::string> sent;
  std::string all;
  for (int i = 0; i < COUNT; i++) {
    sent.push_back(i % 100 == 0 ? std::to_string(i) : "");
    all += framed(sent.back());
  }
  ASSERT_GT(all.size(), static_cast<size_t>(qx::NetworkManager::BYTES_PER_TURN));
  if (!waitingWhole(sock, peer, all)) {
    GTEST_SKIP() << "this system's socket buffers hold less than the flood";
  }
  shutdown(peer, SHUT_WR);
  p_recorder->heard.reserve(p_recorder->heard.size() + COUNT + 1);  // its growth is not timed

  EXPECT_EQ(nm.receive(), 1000);
  const int unread = arrived(sock);
  EXPECT_EQ(nm.receive(), 1000);
  EXPECT_EQ(arrived(sock), unread);  // held messages first
  int most = 0, turns = 2;
  double slowest_ms = 0;
  while (nm.isConnected(sock) && turns < COUNT) {
    const auto start = std::chrono::steady_clock::now();
    const int delivered = nm.receive();
    slowest_ms = std::max(slowest_ms, millisecondsSince(start));
    most = std::max(most, delivered);
    turns++;
    if (nm.isConnected(sock)) {
      ASSERT_GT(delivered, 0) << "turn " << turns;
    }
  }
  EXPECT_EQ(most, 1000);
  EXPECT_EQ(p_recorder->messages(sock), sent);
  EXPECT_EQ(p_recorder->heard.back().type, qx::NETWORK_CLOSE_EVENT);
  std::printf("flood of %d messages: %d turns, slowest turn %.2f ms\n", COUNT, turns, slowest_ms);
}

// A turn that stops at the bound with only part of a message left reads again next turn: the
// rest of that message is handed on as soon as it has come.
TEST_F(Network, APartMessageLeftAtTheBoundDoesNotHoldUpReading) {
  ASSERT_NO_FATAL_FAILURE(listen());
  int peer;
  int sock = acceptPeer(peer);
  std::string thousand;
  for (int i = 0; i < 1000; i++) thousand += framed("");
  const std::string tail = framed("tail");
  writeAll(peer, thousand + tail.substr(0, 6));
  ASSERT_TRUE(waitUntil([&] { return arrived(sock) == 4006; }, 5, 1));
  EXPECT_EQ(nm.receive(), 1000);
  writeAll(peer, tail.substr(6));
  ASSERT_TRUE(waitUntil([&] { return arrived(sock) == 2; }, 5, 1));
  EXPECT_EQ(nm.receive(), 1);
  EXPECT_EQ(p_recorder->messages(sock).back(), "tail");
}

// A connection that only listens (a watcher): whatever its peer writes, however framed, is read
// and thrown away; nothing is handed on, nothing is taken for a framing error, and the peer
// leaving, politely or with a reset, still closes it.
TEST_F(Network, ADiscardingConnectionHandsOnNothingAndStillHearsItsPeerLeave) {
  ASSERT_NO_FATAL_FAILURE(listen());
  EXPECT_EQ(nm.discardIncoming(12345), -1);
  EXPECT_TRUE(capture.has("NetworkManager::discardIncoming(): Error! Socket 12345 not found."));
  struct Leaving {
    bool reset;
    std::string line;  // after "NetworkManager::receive(): ", with %d for the socket
  };
  const Leaving LEAVINGS[] = {{false, "Socket %d closed by the peer."},
                              {true, "Error! Socket %d:"}};
  for (const Leaving& leaving : LEAVINGS) {
    SCOPED_TRACE(leaving.reset ? "reset" : "closed");
    int peer;
    int sock = acceptPeer(peer);
    writeAll(peer, framed("before"));  // arrived before it was told, thrown away as well
    ASSERT_TRUE(waitUntil([&] { return arrived(sock) > 0; }, 5, 1));
    ASSERT_EQ(nm.discardIncoming(sock), 0);
    std::string flood;
    for (int i = 0; i < 20000; i++) flood += framed(i % 2 ? "" : "ignored");
    flood += std::string("\xff\xff\xff\x7f") + "and no message follows";
    size_t written = 0;
    ASSERT_TRUE(turnUntil([&] {
      feed(peer, flood, written);
      return written == flood.size() && arrived(sock) == 0;
    }));
    nm.frameTurn();
    EXPECT_TRUE(p_recorder->messages(sock).empty());
    EXPECT_TRUE(nm.isConnected(sock));
    ASSERT_EQ(nm.send("frame", 5, sock), 0);  // it is still sent to
    char got[9];
    ASSERT_EQ(recv(peer, got, sizeof got, MSG_WAITALL), 9);
    EXPECT_EQ(std::string(got, 9), framed("frame"));

    if (leaving.reset) {
      linger abrupt{1, 0};
      setsockopt(peer, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
      close(peer);  // with no time to linger: a reset
      peers.erase(std::find(peers.begin(), peers.end(), peer));
    } else {
      shutdown(peer, SHUT_RDWR);
    }
    ASSERT_TRUE(turnUntil([&] { return !nm.isConnected(sock); }));
    char line[128];
    std::snprintf(line, sizeof line, leaving.line.c_str(), sock);
    EXPECT_TRUE(capture.has(std::string("NetworkManager::receive(): ") + line));
  }
  EXPECT_TRUE(p_recorder->messages(-1).empty());
  for (const std::string& text : capture.lines()) {
    EXPECT_EQ(text.find("announced"), std::string::npos) << text;
    EXPECT_EQ(text.find("inside a message"), std::string::npos) << text;
  }
}

// One turn reads at most BYTES_PER_TURN from a connection, framed or thrown away; the rest waits
// in the system for the next turns.
TEST_F(Network, OneTurnReadsAtMostAMebibyteFromAConnection) {
  qx::Config::getInstance().loadConfig("network_max_message:4194304,");
  ASSERT_EQ(qx::NetworkManager::BYTES_PER_TURN, 1 << 20);
  ASSERT_NO_FATAL_FAILURE(listen());
  const std::string message = framed(std::string(3 << 20, 'm'));
  for (bool discarding : {false, true}) {
    SCOPED_TRACE(discarding ? "thrown away" : "framed");
    int peer;
    int sock = acceptPeer(peer);
    if (discarding) {
      ASSERT_EQ(nm.discardIncoming(sock), 0);
    }
    if (!waitingWhole(sock, peer, message)) {
      GTEST_SKIP() << "this system's socket buffers hold less than 3 MiB";
    }
    nm.receive();
    EXPECT_EQ(static_cast<int>(message.size()) - arrived(sock), 1 << 20);
    ASSERT_TRUE(turnUntil([&] { return arrived(sock) == 0; }));
    nm.receive();
    EXPECT_EQ(p_recorder->messages(sock).size(), discarding ? 0u : 1u);
    nm.close(sock);
  }
}

// Handlers that close, reconnect or close everything while the manager walks its connections.
// The system hands out the lowest free socket number, so a connection made in a handler right
// after a close gets the closed one's number: it is a new connection all the same.
TEST_F(Network, AConnectionClosedByAHandlerStaysClosedWhenItsNumberComesBack) {
  ASSERT_NO_FATAL_FAILURE(listen());
  int peer;
  int sock = acceptPeer(peer);
  int again = -2;
  p_recorder->on_heard = [&](const Heard& h) {
    if (h.type != qx::NETWORK_EVENT || again != -2) return;
    nm.close(h.socket);
    again = nm.connect("127.0.0.1", port);
  };
  writeAll(peer, framed("one") + framed("two") + framed("three"));
  ASSERT_TRUE(turnUntil([&] { return p_recorder->sockets(qx::NETWORK_ACCEPT_EVENT).size() == 2; }));
  ASSERT_EQ(again, sock);  // the number came back
  EXPECT_EQ(p_recorder->messages(sock), std::vector<std::string>{"one"});
  ASSERT_TRUE(nm.isConnected(again));
  int server_side = p_recorder->sockets(qx::NETWORK_ACCEPT_EVENT)[1];
  ASSERT_EQ(nm.send("fresh", 5, server_side), 0);
  ASSERT_TRUE(turnUntil([&] { return p_recorder->messages(again).size() == 2; }));
  EXPECT_EQ(p_recorder->messages(again), (std::vector<std::string>{"one", "fresh"}));
}

TEST_F(Network, CloseAllClosesWhatItFoundAndShuttingDownRefusesNewConnections) {
  ASSERT_NO_FATAL_FAILURE(listen());
  int peer0, peer1;
  std::vector<int> found{acceptPeer(peer0), acceptPeer(peer1)};
  std::vector<int> made;
  p_recorder->on_heard = [&](const Heard& h) {
    if (h.type == qx::NETWORK_CLOSE_EVENT && made.size() < 10)
      made.push_back(nm.connect("127.0.0.1", port));
  };
  EXPECT_EQ(nm.close(-1), 0);
  EXPECT_EQ(p_recorder->sockets(qx::NETWORK_CLOSE_EVENT), found);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(nm.getConnectionCount(), 2);
  for (int sock : made) EXPECT_TRUE(nm.isConnected(sock));

  made.clear();
  nm.shutDown();
  EXPECT_EQ(made, (std::vector<int>{-1, -1}));
  EXPECT_EQ(nm.getConnectionCount(), 0);
  EXPECT_EQ(capture.count("NetworkManager::connect(): Error! Shutting down: no new connections."),
            2);
}

// A peer that takes nothing: sends never wait for it, and once more than network_max_pending
// bytes wait it is dropped, while the game loop keeps its frame rate throughout.
TEST(NetworkLoop, AStalledPeerNeverHoldsUpTheLoop) {
  qxtest::TempDir dir;
  setenv(
      "QUORVEX_CONFIG",
      dir.write("qx-config.txt", "headless:true,\nframe_time:33,\nnetwork_max_pending:8000000,\n")
          .c_str(),
      1);
  LogCapture capture(false);
  qx::GameManager& gm = qx::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  qx::NetworkManager& nm = qx::NetworkManager::getInstance();
  ASSERT_EQ(nm.listen(0), 0);
  int peer = dial(nm.getListenPort());
  ASSERT_GE(peer, 0);
  int small = 16 << 10;  // the peer's receive buffer, kept small so that it fills at once
  setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);

  // Every frame sends 256 KB to whoever is connected, and notes when the frame began.
  struct Sender : qx::Object {
    Sender() { qx::GameManager::getInstance().registerInterest(this, qx::STEP_EVENT); }
    int eventHandler(const qx::Event* p_e) override {
      starts.push_back(std::chrono::steady_clock::now());
      qx::NetworkManager& nm = qx::NetworkManager::getInstance();
      if (nm.getConnectionCount() > 0) {
        sent_to = nm.getConnection(0);
        nm.send(block.data(), static_cast<int>(block.size()), sent_to);
      }
      if (starts.size() == 90) qx::GameManager::getInstance().setGameOver();
      return 1;
    }
    std::string block = std::string(256 << 10, 's');
    std::vector<std::chrono::steady_clock::time_point> starts;
    int sent_to = -1;
  };
  auto* p_sender = new Sender;
  gm.run();

  std::vector<double> periods;
  for (size_t i = 1; i < p_sender->starts.size(); i++)
    periods.push_back(
        std::chrono::duration<double, std::milli>(p_sender->starts[i] - p_sender->starts[i - 1])
            .count());
  std::sort(periods.begin(), periods.end());
  ASSERT_EQ(periods.size(), 89u);
  EXPECT_NEAR(periods[periods.size() / 2], 33, 5);  // the median frame
  EXPECT_GE(p_sender->sent_to, 0);
  EXPECT_EQ(nm.getConnectionCount(), 0);  // dropped
  bool dropped = false;
  for (const std::string& line : capture.lines())
    dropped |= line.find("is not taking its messages") != std::string::npos;
  EXPECT_TRUE(dropped);
  close(peer);
  gm.shutDown();
  unsetenv("QUORVEX_CONFIG");
}
