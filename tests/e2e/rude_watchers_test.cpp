// A served demo game (the autopilot plays all five levels) while watchers come and go rudely,
// over and over: closing at once, resetting the connection, being killed, and never reading
// (so never saying how far they got) until the server drops them. One watcher of the test's own
// reads all along, says so as a watcher does, and times the frames as they arrive. The served game
// must keep its pace and end by itself with status 0.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program.h"
#include "tests/support/loopback.h"
#include "tests/support/poll.h"

using namespace qxtest;
using Clock = std::chrono::steady_clock;

namespace {

const int FRAME_MS = 33;

// Reads whatever has come; false once the server closed or reset the connection.
bool drain(int fd) {
  char buffer[65536];
  while (true) {
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// Whether the server has hung up on a connection that is not read.
bool hungUp(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// The watcher that reads all along: the arrival time of each frame the server numbers.
class FrameClock {
 public:
  explicit FrameClock(int port) : m_fd(dialLoopback(port)) {
    m_thread = std::thread([this] { run(); });
  }
  ~FrameClock() {
    shutdown(m_fd, SHUT_RDWR);
    finish();
    close(m_fd);
  }
  // Waits for the server to close the connection (it does as its game ends).
  void finish() {
    if (m_thread.joinable()) m_thread.join();
  }
  // The median time between one frame's arrival and the next's, in milliseconds.
  double medianPeriod() {
    std::vector<double> periods;
    for (size_t i = 1; i < m_arrivals.size(); i++) {
      if (m_arrivals[i].first != m_arrivals[i - 1].first + 1) continue;
      periods.push_back(
          std::chrono::duration<double, std::milli>(m_arrivals[i].second - m_arrivals[i - 1].second)
              .count());
    }
    if (periods.empty()) return -1;
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    return periods[periods.size() / 2];
  }
  size_t frames() const { return m_arrivals.size(); }

 private:
  void run() {
    std::string in;
    char buffer[65536];
    ssize_t n;
    auto reported = Clock::now() - std::chrono::seconds(1);
    while ((n = recv(m_fd, buffer, sizeof buffer, 0)) > 0) {
      in.append(buffer, static_cast<size_t>(n));
      if (Clock::now() - reported >= std::chrono::seconds(1)) {
        reportWatching(m_fd);
        reported = Clock::now();
      }
      size_t at = 0;
      while (in.size() - at >= 4) {
        std::uint32_t length;
        std::memcpy(&length, in.data() + at, 4);
        if (in.size() - at - 4 < length) break;
        if (length >= 5 && in[at + 4] == 'F') {
          std::int32_t frame;
          std::memcpy(&frame, in.data() + at + 5, 4);
          m_arrivals.emplace_back(frame, Clock::now());
        }
        at += 4 + length;
      }
      in.erase(0, at);
    }
  }

  int m_fd;
  std::thread m_thread;
  std::vector<std::pair<int, Clock::time_point>> m_arrivals;
};

enum Departure { CLOSE, RESET, KILLED };

}  // namespace

TEST(RudeWatchers, ComeAndGoWhileTheServedGameKeepsItsPaceAndEndsWell) {
  const int port = freeLoopbackPort();
  ASSERT_GT(port, 0);
  RunDir dir;
  Program served(dir, Launch()
                          .withConfig("window_title:Served,\nwindow_horizontal_pixels:512,\n"
                                      "window_vertical_pixels:384,\n")
                          .withTitle("Served")
                          .withArgs({"--serve", std::to_string(port), "--demo"}));
  ASSERT_TRUE(served.waitForLine("DemoDirector: the autopilot plays a game", 60));
  FrameClock clock(port);

  std::mt19937 random(21);
  int departures = 0, dropped = 0;
  int counted[3] = {0, 0, 0};
  std::vector<Clock::time_point> when;
  int never_reads = dialLoopback(port);
  int status = -1;
  while ((status = served.waitForExit(0)) == -1) {
    // One that comes, takes a little and goes rudely.
    const auto how = static_cast<Departure>(random() % 3);
    const auto stay = std::chrono::milliseconds(random() % 1200);
    pid_t child = -1;
    int fd = -1;
    if (how == KILLED) {
      child = fork();
      if (child == 0) {
        int mine = dialLoopback(port);
        char buffer[4096];
        while (mine >= 0 && recv(mine, buffer, sizeof buffer, 0) > 0) {
        }
        _exit(0);
      }
    } else {
      fd = dialLoopback(port);
    }
    const auto until = Clock::now() + stay;
    while (Clock::now() < until) {
      if (fd >= 0) drain(fd);
      if (never_reads >= 0 && hungUp(never_reads)) {
        close(never_reads);
        never_reads = dialLoopback(port);
        dropped++;
        when.push_back(Clock::now());
      }
      pollfd readable{fd, POLLIN, 0};  // a killed watcher's place has none: only the timeout
      poll(&readable, 1, 20);
    }
    if (how == RESET && fd >= 0) {
      linger abrupt{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    }
    if (fd >= 0) close(fd);
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    departures++;
    counted[how]++;
    when.push_back(Clock::now());
  }
  if (never_reads >= 0) close(never_reads);
  const auto ended = Clock::now();
  clock.finish();

  EXPECT_EQ(status, 0);
  const int total = departures + dropped;
  // The win screen's last eight seconds had watchers leaving too.
  const auto on_win_screen = std::count_if(when.begin(), when.end(), [&](Clock::time_point t) {
    return ended - t < std::chrono::seconds(8);
  });
  const double median = clock.medianPeriod();
  std::printf(
      "rude watchers: %d departures (%d closed, %d reset, %d killed, %d dropped for not "
      "reading), %ld in the last 8 s; the served game's median frame %.1f ms over %zu "
      "frames (frame time %d ms)\n",
      total, counted[CLOSE], counted[RESET], counted[KILLED], dropped,
      static_cast<long>(on_win_screen), median, clock.frames(), FRAME_MS);
  EXPECT_GE(total, 50);
  EXPECT_GE(dropped, 1);
  EXPECT_GE(on_win_screen, 3);
  EXPECT_NEAR(median, FRAME_MS, FRAME_MS * 0.1);
}
