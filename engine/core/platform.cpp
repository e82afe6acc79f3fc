#include "engine/core/platform.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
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

SharedMemory makeSharedMemory(std::size_t bytes) {
  SharedMemory memory;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return memory;
  void* p_memory = shmat(id, nullptr, 0);
  shmctl(id, IPC_RMID, nullptr);
  if (p_memory == reinterpret_cast<void*>(-1)) return memory;
  memory.id = id;
  memory.p_memory = p_memory;
  return memory;
}

void releaseSharedMemory(void* p_memory) {
  if (p_memory != nullptr) shmdt(p_memory);
}

void* findLoadedFunction(const char* p_name) {
  return dlsym(RTLD_DEFAULT, p_name);
}

QuietStandardError::QuietStandardError() : m_saved(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
  int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (m_saved >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
  if (null_fd >= 0) close(null_fd);
}

QuietStandardError::~QuietStandardError() {
  if (m_saved < 0) return;
  std::fflush(stderr);
  dup2(m_saved, STDERR_FILENO);
  close(m_saved);
}

namespace {

// A crash keeps the lines written so far: the signals of a program that went wrong write out
// what the file still holds, then go on to whatever handled them before (the default, which
// ends the program, or a sanitizer's report).
const int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int CRASH_SIGNAL_COUNT = sizeof(CRASH_SIGNALS) / sizeof(CRASH_SIGNALS[0]);
FILE* volatile g_p_crash_log = nullptr;
struct sigaction g_before_crash[CRASH_SIGNAL_COUNT];

void flushOnCrash(int signal, siginfo_t* p_info, void* p_context) {
  FILE* p_file = g_p_crash_log;
  // Without the stream's lock: the crash may have come while it was held.
  if (p_file) fflush_unlocked(p_file);
  for (int i = 0; i < CRASH_SIGNAL_COUNT; i++) {
    if (CRASH_SIGNALS[i] != signal) continue;
    const struct sigaction& before = g_before_crash[i];
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
      before.sa_sigaction(signal, p_info, p_context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
      before.sa_handler(signal);
    } else {
      // Delivered again once this handler returns, with the default action.
      std::signal(signal, SIG_DFL);
      std::raise(signal);
    }
    return;
  }
}

}  // namespace

void flushFileOnCrash(std::FILE* p_file) {
  if (p_file == nullptr) {
    if (!g_p_crash_log) return;
    g_p_crash_log = nullptr;
    for (int i = 0; i < CRASH_SIGNAL_COUNT; i++)
      sigaction(CRASH_SIGNALS[i], &g_before_crash[i], nullptr);
    return;
  }
  g_p_crash_log = p_file;
  struct sigaction action {};
  action.sa_sigaction = flushOnCrash;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < CRASH_SIGNAL_COUNT; i++)
    sigaction(CRASH_SIGNALS[i], &action, &g_before_crash[i]);
}

}  // namespace qx
