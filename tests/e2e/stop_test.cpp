// A termination request (SIGTERM, as a service manager or `kill` sends it) ends the program
// cleanly and promptly, with status 0 within 2 s, in every state it can be in: on its own, as a
// server with watchers (a full house among them), as a watcher of a live or a silent server, and
// on a machine without a sound device. Each row starts the real program, waits until the state
// shows (in the window, the log or on the test's own sockets), asks it to stop and prints how
// long it took. A watcher whose server never says anything gives up by itself; that has a test
// of its own at the end.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/loopback.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {

// From the request to the exit status.
const double PROMPTLY = 2;
// How long a state may take to show on a loaded machine.
const double STATE_DEADLINE = 30;

const char* const STOPPED = "** Game engine stopped **";
// What a served game sends a watcher beyond those it takes: one framed message, "X".
const std::string GAME_FULL("\x01\x00\x00\x00X", 5);
const int WATCHERS_SERVED = 3;

// A socket of the test's own, closed with it.
class Socket {
 public:
  explicit Socket(int fd = -1) : m_fd(fd) {}
  Socket(Socket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    std::swap(m_fd, other.m_fd);
    return *this;
  }
  ~Socket() {
    if (m_fd >= 0) close(m_fd);
  }
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

// A loopback socket listening, without blocking, on a port the system picked.
Socket listenOnLoopback(int& port) {
  Socket listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof where;
  if (listener.fd() < 0 || bind(listener.fd(), reinterpret_cast<sockaddr*>(&where), size) != 0 ||
      listen(listener.fd(), 4) != 0 ||
      getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&where), &size) != 0)
    return Socket();
  port = ntohs(where.sin_port);
  return listener;
}

// A watcher of the test's own: a connection to the served game that reads what comes.
struct Peer {
  Socket socket;
  long bytes = 0;
  std::string start;    // the first bytes that came
  bool closed = false;  // by the server

  // Takes what has come so far, without waiting.
  void read() {
    char buffer[65536];
    while (!closed) {
      ssize_t got = recv(socket.fd(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
      if (got <= 0) {
        closed = true;
        return;
      }
      bytes += got;
      if (start.size() < 16) start.append(buffer, std::min<size_t>(got, 16 - start.size()));
      reportWatching(socket.fd());  // or the game drops it after a few seconds
    }
  }
};

// What a row starts: programs, each in a run directory of its own, and the test's sockets. The
// program started last is the one asked to stop.
struct Stage {
  std::deque<RunDir> dirs;
  std::deque<std::unique_ptr<Program>> programs;  // after their directories: they go first
  int port = 0;
  Socket listener;  // a silent server's
  Socket accepted;
  std::deque<Peer> peers;

  Program& start(const Launch& launch) {
    dirs.emplace_back();
    programs.push_back(std::make_unique<Program>(dirs.back(), launch));
    return *programs.back();
  }
  Program& stopped() { return *programs.back(); }
  std::string address() const { return "127.0.0.1:" + std::to_string(port); }

  // A served game, started as `launch` says, on a port that was free when asked (the system
  // picked it for a socket of ours, then it was let go).
  Program& serve(Launch launch = Launch()) {
    listenOnLoopback(port);
    launch.args.insert(launch.args.begin(), {"--serve", std::to_string(port)});
    return start(launch);
  }
  // A watcher of our own connected to the served game, once it listens; false if it never does.
  bool dial() {
    int fd = -1;
    if (!waitUntil([&] { return (fd = dialLoopback(port)) >= 0; }, STATE_DEADLINE, 50))
      return false;
    peers.emplace_back().socket = Socket(fd);
    return true;
  }
  void readPeers() {
    for (Peer& peer : peers) peer.read();
  }

  // A server that takes the watcher's connection and says nothing.
  Program& watchSilentServer(const std::string& config = "") {
    listener = listenOnLoopback(port);
    return start(Launch().withConfig(config).withArgs({"--watch", address()}));
  }
  bool acceptWatcher() {
    return listener.fd() >= 0 &&
           waitUntil(
               [&] {
                 accepted = Socket(accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
                 return accepted.fd() >= 0;
               },
               STATE_DEADLINE, 20);
  }

  // For a failure: the end of each program's log and what the test's watchers got.
  std::string describe() const {
    std::ostringstream out;
    for (size_t i = 0; i < programs.size(); i++) {
      const std::vector<std::string> lines = programs[i]->logLines();
      out << "\nthe log of program " << i + 1 << " (of " << programs.size() << "), last lines:";
      for (size_t l = lines.size() > 12 ? lines.size() - 12 : 0; l < lines.size(); l++)
        out << "\n  " << lines[l];
    }
    for (size_t i = 0; i < peers.size(); i++) {
      out << "\nthe test's watcher " << i + 1 << ": " << peers[i].bytes << " bytes"
          << (peers[i].closed ? ", closed by the server" : "") << ", starting";
      for (unsigned char c : peers[i].start) out << " " << static_cast<int>(c);
    }
    return out.str();
  }
};

// A state to stop the program in: `start` starts what it needs (with gtest assertions, and may
// skip), `reached` tells when the state shows.
struct Row {
  const char* name;
  std::function<void(Stage&)> start;
  std::function<bool(Stage&)> reached;
};

void PrintTo(const Row& row, std::ostream* p_out) {
  *p_out << row.name;
}

const Row ROWS[] = {
    {"Splash",
     // Slow frames: the splash's 90 frames then take at least 18 s.
     [](Stage& s) { s.start(Launch().withConfig("frame_time:200,\n")); },
     [](Stage& s) { return count(s.stopped().shot(), WINDOW, GREEN) > 0; }},  // the name, in green

    {"StartScreen", [](Stage& s) { ASSERT_TRUE(reachStartScreen(s.start(Launch()))); },
     [](Stage& s) { return startScreenShown(s.stopped().shot()); }},

    {"Play",
     [](Stage& s) {
       Program& program = s.start(Launch());
       ASSERT_TRUE(reachStartScreen(program));
       ASSERT_TRUE(startLevel1(program));
     },
     [](Stage& s) { return static_cast<bool>(level1WallsShown(s.stopped().shot())); }},

    {"Demo", [](Stage& s) { s.start(Launch().withArgs({"--demo"})); },
     [](Stage& s) { return logHas(s.stopped(), "Autopilot: launching"); }},

    {"Serving",
     [](Stage& s) {
       s.serve();
       ASSERT_TRUE(s.dial());
     },
     [](Stage& s) {  // the game comes in frames
       s.readPeers();
       return s.peers[0].bytes > 4 && !s.peers[0].closed;
     }},

    {"ServingAFullHouse",
     [](Stage& s) {
       s.serve();
       for (int i = 0; i < WATCHERS_SERVED; i++) ASSERT_TRUE(s.dial());
       // All of them served before one more comes.
       ASSERT_TRUE(waitUntil(
           [&] {
             s.readPeers();
             for (const Peer& peer : s.peers)
               if (peer.bytes == 0) return false;
             return true;
           },
           STATE_DEADLINE))
           << s.describe();
       ASSERT_TRUE(s.dial());
     },
     [](Stage& s) {
       s.readPeers();
       for (int i = 0; i < WATCHERS_SERVED; i++)
         if (s.peers[i].closed) return false;
       const Peer& one_more = s.peers.back();
       return one_more.closed && one_more.bytes == static_cast<long>(GAME_FULL.size()) &&
              one_more.start == GAME_FULL && logHas(s.stopped(), "WorldMirror: the game is full;");
     }},

    {"WatchingASilentServer",
     [](Stage& s) {
       s.watchSilentServer();
       ASSERT_TRUE(s.acceptWatcher());
     },
     [](Stage& s) {
       Program& watcher = s.stopped();
       return logHas(watcher, "WorldMirror: nothing from the server at " + s.address() +
                                  " for 2 s; waiting for it.") &&
              count(watcher.shot(), cells(0, 10, 80, 5), YELLOW) > 200;  // "waiting for the game"
     }},

    {"WatchingAServedGame",
     [](Stage& s) {
       Program& server = s.serve(Launch()
                                     .withConfig(std::string("window_title:Served,\n") + SMALL)
                                     .withTitle("Served")
                                     .withArgs({"--demo"}));
       // The demo begins after the game listens.
       ASSERT_TRUE(server.waitForLine("DemoDirector: the autopilot plays a game", STATE_DEADLINE));
       ASSERT_NE(server.window(), 0u);
       ASSERT_TRUE(server.moveWindow(0, 0));
       Program& watcher = s.start(Launch()
                                      .withConfig(std::string("window_title:Watcher,\n") + SMALL)
                                      .withTitle("Watcher")
                                      .withArgs({"--watch", s.address()}));
       ASSERT_NE(watcher.window(), 0u);
       ASSERT_TRUE(watcher.moveWindow(520, 0));
     },
     [](Stage& s) {  // the served level's walls
       return count(s.stopped().shot(), SMALL_PLAY_AREA, WHITE) > 500;
     }},

    {"WithoutASoundDevice",
     [](Stage& s) {
       if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
       ASSERT_TRUE(reachStartScreen(s.start(Launch().withMachineAudio())));
     },
     [](Stage& s) {
       Program& program = s.stopped();
       return startScreenShown(program.shot()) && logHas(program, SOUND_IS_OFF);
     }},
};

class Sigterm : public testing::TestWithParam<Row> {};

TEST_P(Sigterm, EndsTheProgramWithStatus0Within2s) {
  const Row& row = GetParam();
  Stage stage;
  row.start(stage);
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_TRUE(waitUntil([&] { return row.reached(stage); }, STATE_DEADLINE)) << stage.describe();

  const auto asked = std::chrono::steady_clock::now();
  const int status = stage.stopped().stop(PROMPTLY);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  if (status == -1) {
    ADD_FAILURE() << "still running " << PROMPTLY << " s after the request" << stage.describe();
    return;
  }
  std::printf("%s: ended %.2f s after the request\n", row.name, took);
  EXPECT_EQ(status, 0) << stage.describe();
  const std::vector<std::string> lines = stage.stopped().logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), STOPPED) << stage.describe();
}

INSTANTIATE_TEST_SUITE_P(Stop, Sigterm, testing::ValuesIn(ROWS),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

// Not a stop request: a watcher whose server never says a word stops waiting after
// watch_timeout, says why in one line and ends with status 1.
TEST(Stop, AWatcherOfASilentServerGivesUpAfterWatchTimeout) {
  Stage stage;
  Program& watcher = stage.watchSilentServer("watch_timeout:3000,\n");
  ASSERT_TRUE(stage.acceptWatcher());
  EXPECT_EQ(watcher.waitForExit(STATE_DEADLINE), 1) << stage.describe();

  // The window library may have its own say; ours is one line, the last.
  const std::string errors = watcher.standardError();
  std::vector<std::string> all, ours;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);) {
    all.push_back(line);
    if (line.rfind("halvorn:", 0) == 0) ours.push_back(line);
  }
  ASSERT_EQ(ours.size(), 1u) << errors;
  EXPECT_EQ(ours[0].rfind("halvorn: nothing came from the game at " + stage.address(), 0), 0u)
      << errors;
  EXPECT_EQ(all.back(), ours[0]) << errors;
  EXPECT_EQ(errors.back(), '\n');
  // It waited, saying so, before it gave up.
  EXPECT_TRUE(logHas(watcher, "WorldMirror: nothing from the server at " + stage.address() +
                                  " for 2 s; waiting for it."));
  EXPECT_TRUE(logHas(watcher,
                     "WorldMirror: Error! Nothing came from the server for "
                     "watch_timeout; the watch ends."));
}

}  // namespace
