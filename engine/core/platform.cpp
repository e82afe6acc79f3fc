#include "engine/core/platform.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace qx {

// Linux sleeps to well under a millisecond already; the request has nothing to do.
int requestTimerResolution() {
  return 0;
}
int releaseTimerResolution() {
  return 0;
}

UtcTime utcNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm utc{};
  gmtime_r(&ts.tv_sec, &utc);
  return UtcTime{utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                 static_cast<int>(ts.tv_nsec / 1000000)};
}

long long calendarTime() {
  return static_cast<long long>(std::time(nullptr));
}

void sleepMilliseconds(long long ms) {
  if (ms <= 0) return;
  timespec want{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
  nanosleep(&want, nullptr);
}

namespace {
// A wake is a non-zero count in an event file descriptor: writing to it is async-signal-safe,
// and poll() on it is a sleep that the write ends. Made before main() runs, so that a signal
// handler never has to create it; until then (and if it cannot be made) it is -1, not the 0
// of standard input.
int g_wake_fd = -1;
const bool g_wake_made = [] {
  g_wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return g_wake_fd >= 0;
}();

long long monotonicMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

void wakeSleep() {
  if (g_wake_fd < 0) return;
  int saved = errno;
  std::uint64_t one = 1;
  // A full counter already means "woken"; nothing else can go wrong worth reporting here.
  ssize_t written = write(g_wake_fd, &one, sizeof(one));
  (void)written;
  errno = saved;
}

void clearWake() {
  if (g_wake_fd < 0) return;
  std::uint64_t count = 0;
  ssize_t got = read(g_wake_fd, &count, sizeof(count));
  (void)got;
}

bool sleepUnlessWoken(long long ms) {
  if (g_wake_fd < 0) {
    sleepMilliseconds(ms);
    return false;
  }
  long long end = monotonicMilliseconds() + (ms > 0 ? ms : 0);
  for (;;) {
    // poll() counts in int milliseconds; a longer sleep goes round again, and so does one that
    // a caught signal interrupted.
    long long left = std::clamp(end - monotonicMilliseconds(), 0LL, 1000000000LL);
    pollfd wake{g_wake_fd, POLLIN, 0};
    int ready = poll(&wake, 1, static_cast<int>(left));
    if (ready > 0) {
      clearWake();
      return true;
    }
    if (ready < 0 && errno != EINTR) {
      sleepMilliseconds(end - monotonicMilliseconds());
      return false;
    }
    if (ready == 0 && monotonicMilliseconds() >= end) return false;
  }
}

int workingDirectory(std::string& dir, int buffer_size) {
  std::vector<char> buffer(buffer_size > 0 ? buffer_size : 1);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return -1;
  dir = buffer.data();
  return 0;
}

int randomNumber() {
  return std::rand() % 32768;
}

namespace {
void (*g_on_stop)() = nullptr;
void stopHandler(int) {
  if (g_on_stop) g_on_stop();
}
}  // namespace

void catchStopSignals(void (*on_stop)()) {
  g_on_stop = on_stop;
  struct sigaction action {};
  action.sa_handler = stopHandler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool windowSystemAvailable() {
  Display* p_display = XOpenDisplay(nullptr);
  if (!p_display) return false;
  XCloseDisplay(p_display);
  return true;
}

}  // namespace qx
