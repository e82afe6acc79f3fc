// A real watcher (`halvorn --watch`) against servers no honest game would be: one written here
// that sends absurd streams, one that says nothing, one that is full. Whatever comes, the watcher
// goes on drawing its window and hears Q; what it cannot show ends the watch with a line on
// standard error and status 1. Each absurd stream prints the watcher's longest frame (from its
// "Can't keep up" lines), how long Q took to end it and its peak memory.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/extras/mirrorWire.h"
#include "engine/extras/particles.h"
#include "engine/world/Object.h"
#include "engine/world/byteStream.h"
#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/loopback.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {


using qx::wire::frameRecord;

// The first frame of a watch: the format the server speaks, then the frame.
std::string firstFrame(std::uint8_t format = qx::wire::WATCH_FORMAT) {
  return qx::wire::formatRecord(format) + frameRecord(0);
}

// An object of `type` made at (x, y) with a box of w x h.
std::string createRecord(int id, const std::string& type, float x, float y, float w, float h) {
  std::string attributes;
  qx::bytes::put<std::uint32_t>(attributes, qx::BOX | qx::POSITION);
  for (float value : {0.0f, 0.0f, w, h, x, y}) qx::bytes::put(attributes, value);
  return qx::wire::createRecord(id, type, attributes);
}

// A batch of `count` red particles living a second or so.
std::string particleRecord(int count, int seed) {
  return qx::wire::particlesRecord(
      qx::ParticleBatch{count, qx::Vector(40, 12), 10, qx::Vector(0, 0), 1, 1, 0, 0.2f, 0.1f, 30, 5,
                        200, 0, 255, 0, 0, 0, qx::PLAIN_PARTICLE, seed});
}

// A server of the test's own on a loopback port: takes one watcher and sends it what it is told,
// framed as the network manager frames messages.
class Server {
 public:
  Server() {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        listen(m_listen, 4) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&where), &size) != 0)
      return;
    m_port = ntohs(where.sin_port);
  }
  ~Server() {
    if (m_peer >= 0) close(m_peer);
    close(m_listen);
  }
  int port() const { return m_port; }
  bool accept() {
    m_peer = ::accept(m_listen, nullptr, nullptr);
    return m_peer >= 0;
  }
  // Sends whole messages; false once the watcher is gone.
  bool send(const std::vector<std::string>& messages) {
    for (const std::string& message : messages) {
      std::string framed;
      qx::bytes::put(framed, static_cast<std::int32_t>(message.size()));
      framed += message;
      for (size_t at = 0; at < framed.size();) {
        ssize_t sent = ::send(m_peer, framed.data() + at, framed.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        at += static_cast<size_t>(sent);
      }
    }
    return true;
  }

 private:
  int m_listen = -1;
  int m_peer = -1;
  int m_port = 0;
};

Launch watcherOf(int port, const std::string& config = "") {
  return Launch()
      .withConfig("window_title:Watcher,\n" + std::string(SMALL) + config)
      .withTitle("Watcher")
      .withArgs({"--watch", "127.0.0.1:" + std::to_string(port)});
}

// The longest frame the program reported late, in milliseconds; 0 when none ran late.
int longestLateFrame(const Program& program) {
  int longest = 0;
  const std::string mark = "split ";
  for (const std::string& line : program.logLines()) {
    if (line.rfind("GameManager::run(): Can't keep up!", 0) != 0) continue;
    size_t at = line.find(mark);
    if (at != std::string::npos) longest = std::max(longest, std::atoi(line.c_str() + at + 6));
  }
  return longest;
}

// The most memory the process has held, in megabytes.
long peakMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      long kb = 0;
      status >> kb;
      return kb / 1024;
    }
  return -1;
}

// Standard error may hold the graphics library's own remarks before ours.
bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool logStarts(const Program& program, const std::string& start) {
  for (const std::string& line : program.logLines())
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

std::vector<std::string> emptyFrames(int from, int count) {
  std::vector<std::string> frames;
  for (int i = from; i < from + count; i++)
    frames.push_back(frameRecord(i) + qx::wire::updateRecord());
  return frames;
}

struct Stream {
  const char* name;
  std::function<std::vector<std::string>()> messages;
  const char* applied;    // a log line that shows the stream being applied, or null
  const Colour* p_shown;  // a colour the window shows once it is, or null
};

}  // namespace

// Each stream is sent at once, with a long run of frames behind it, far more than a watcher
// applies in a turn: the watcher works through it a few frames a turn, its window drawn, and Q
// ends it while it does.
TEST(HostileServer, AWatcherHearsQWhateverItsServerSends) {
  const Stream streams[] = {
      {"a wall a million cells a side",
       [] {
         std::vector<std::string> messages = {
             firstFrame() + createRecord(1, "Wall", -500000, -500000, 1e6f, 1e6f) +
             qx::wire::updateRecord()};
         for (std::string& frame : emptyFrames(1, 2000)) messages.push_back(frame);
         return messages;
       },
       nullptr, &WHITE},
      {"60 batches of 2,000 particles a frame",
       [] {
         std::vector<std::string> messages;
         for (int frame = 0; frame < 400; frame++) {
           std::string message = frame == 0 ? firstFrame() : frameRecord(frame);
           for (int batch = 0; batch < 60; batch++) message += particleRecord(2000, frame + batch);
           messages.push_back(message + qx::wire::updateRecord());
         }
         return messages;
       },
       "WorldMirror: Warning! A batch of particles beyond what a watcher makes in a frame (object "
       "2000); record skipped.",
       &RED},
      {"45 MiB of new objects",
       [] {
         std::vector<std::string> messages;
         int id = 1;
         for (int megabyte = 0; megabyte < 45; megabyte++) {
           std::string message = megabyte == 0 ? firstFrame() : "";
           while (message.size() < (1u << 20) - 64) {
             message += createRecord(id, "MissileSilo", static_cast<float>(id % 80),
                                     static_cast<float>(id % 24), 1, 1);
             id++;
           }
           messages.push_back(message);
         }
         for (std::string& frame : emptyFrames(1, 2000)) messages.push_back(frame);
         return messages;
       },
       "WorldMirror: Warning! Further skipped records are counted, not logged.", nullptr},
  };
  for (const Stream& stream : streams) {
    SCOPED_TRACE(stream.name);
    Server server;
    ASSERT_GT(server.port(), 0);
    RunDir dir;
    Program watcher(dir, watcherOf(server.port()));
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.send(stream.messages()));
    if (stream.applied != nullptr) {
      EXPECT_TRUE(watcher.waitForLine(stream.applied, 60));
    }
    ASSERT_NE(watcher.window(), 0u);
    // The window is drawn while the stream is worked through.
    if (stream.p_shown != nullptr) {
      EXPECT_TRUE(waitUntil(
          [&] {
            return count(watcher.shot(), {0, 0, 512, 384}, *stream.p_shown) > 1000;
          },
          30));
    }
    const long peak = peakMegabytes(watcher.pid());
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(watcher.key("q"));
    const int status = watcher.waitForExit(10);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - asked)
                          .count();
    EXPECT_EQ(status, 0);
    std::printf(
        "hostile stream '%s': longest frame %d ms (0: none late), Q ended the watch in "
        "%lld ms, peak memory %ld MB\n",
        stream.name, longestLateFrame(watcher), static_cast<long long>(took), peak);
  }
}

// A server that accepts and says nothing: the watcher says on screen that it waits, and Q still
// ends it.
TEST(HostileServer, ASilentServerIsWaitedForOnScreen) {
  Server server;
  RunDir dir;
  Program watcher(dir, watcherOf(server.port()));
  ASSERT_TRUE(server.accept());
  const std::string where = "127.0.0.1:" + std::to_string(server.port());
  ASSERT_TRUE(watcher.waitForLine(
      "WorldMirror: nothing from the server at " + where + " for 2 s; waiting for it.", 30));
  // The waiting line, in yellow, in the middle row of the window.
  EXPECT_TRUE(waitUntil([&] { return count(watcher.shot(), {0, 0, 512, 384}, YELLOW) > 50; }, 10));
  ASSERT_TRUE(watcher.key("q"));
  EXPECT_EQ(watcher.waitForExit(10), 0);
}

// What a watcher cannot read ends the watch: a line on standard error, status 1. So does a
// stream of another watch format (another version of the game), before anything in it is read.
TEST(HostileServer, AStreamAWatcherCannotReadEndsTheWatch) {
  struct Unreadable {
    const char* name;
    std::vector<std::string> messages;
    const char* told;  // after "halvorn: the game at HOST:PORT "
    const char* logged;
  };
  const Unreadable streams[] = {
      {"a record of no kind",
       {firstFrame() + qx::wire::updateRecord(), "Zzzz"},
       "sent what a watcher cannot show (see quorvex.log).\n",
       "WorldMirror: Error! The server sent what a watcher cannot show"},
      {"another format",
       {firstFrame(2) + qx::wire::updateRecord()},
       "speaks another watch format than this watcher: one of them is another version of halvorn "
       "(see quorvex.log).\n",
       "WorldMirror: Error! The server speaks watch format 2; this watcher reads format 1; the "
       "watch ends."},
  };
  for (const Unreadable& stream : streams) {
    SCOPED_TRACE(stream.name);
    Server server;
    RunDir dir;
    Program watcher(dir, watcherOf(server.port()));
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.send(stream.messages));
    EXPECT_EQ(watcher.waitForExit(30), 1);
    const std::string where = "127.0.0.1:" + std::to_string(server.port());
    EXPECT_TRUE(
        endsWith(watcher.standardError(), "halvorn: the game at " + where + " " + stream.told))
        << watcher.standardError();
    EXPECT_TRUE(logStarts(watcher, stream.logged));
  }
}

// A served game with three watchers tells a fourth that it is full; the fourth says so and ends.
TEST(HostileServer, AFourthWatcherIsToldTheGameIsFull) {
  const int port = freeLoopbackPort();
  RunDir served_dir;
  Program served(served_dir, Launch()
                                 .withConfig("window_title:Served,\n" + std::string(SMALL))
                                 .withTitle("Served")
                                 .withArgs({"--serve", std::to_string(port)}));
  ASSERT_TRUE(served.waitForLine("Welcome to Halvorn. A game by Quenn and Tarv"));
  std::vector<int> peers;
  ASSERT_TRUE(waitUntil(
      [&] {
        int fd = dialLoopback(port);
        if (fd >= 0) peers.push_back(fd);
        return peers.size() == 3;
      },
      20, 100));
  RunDir dir;
  Program fourth(dir, watcherOf(port));
  int status = -1;
  // The three say, as watchers do, that they are watching; a game drops those that never do.
  EXPECT_TRUE(waitUntil(
      [&] {
        for (int fd : peers) reportWatching(fd);
        return (status = fourth.waitForExit(0)) != -1;
      },
      30, 200));
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(endsWith(fourth.standardError(),
                       "halvorn: the game at 127.0.0.1:" + std::to_string(port) +
                           " has all the watchers it takes (3); try again later.\n"))
      << fourth.standardError();
  for (int fd : peers) close(fd);
  EXPECT_EQ(served.stop(10), 0);
}
