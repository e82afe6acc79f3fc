#include "engine/core/platform.h"

#include <X11/Xlib.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <ctime>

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
