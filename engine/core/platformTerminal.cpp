#include "engine/core/platformTerminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <term.h>

namespace qx {

namespace {

// What giving the terminal back takes, kept where a signal handler can reach it.
struct Taken {
  bool taken = false;
  termios modes{};
  int saved_errors = -1;  // standard error as it was, while it goes to a file
  char give_back[256] = {};
  size_t give_back_length = 0;
};
Taken g_taken;
std::atomic<bool> g_resized{false};

const int RESTORED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                SIGBUS, SIGFPE,  SIGILL, SIGABRT};
const int RESTORED_COUNT = sizeof(RESTORED_SIGNALS) / sizeof(RESTORED_SIGNALS[0]);
struct sigaction g_before[RESTORED_COUNT];
struct sigaction g_before_winch;

// Async-signal-safe: write() and tcsetattr() only.
void restore() {
  if (!g_taken.taken) return;
  g_taken.taken = false;
  size_t done = 0;
  while (done < g_taken.give_back_length) {
    const ssize_t n =
        write(STDOUT_FILENO, g_taken.give_back + done, g_taken.give_back_length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_taken.modes);
  if (g_taken.saved_errors >= 0) {
    dup2(g_taken.saved_errors, STDERR_FILENO);
    close(g_taken.saved_errors);
    g_taken.saved_errors = -1;
  }
}

// The terminal back first; then whatever handled the signal before (the game's stop request, a
// sanitizer's report), or the signal's own end of the program.
void onSignal(int signal, siginfo_t* p_info, void* p_context) {
  const int saved = errno;
  restore();
  for (int i = 0; i < RESTORED_COUNT; i++) {
    if (RESTORED_SIGNALS[i] != signal) continue;
    const struct sigaction& before = g_before[i];
    sigaction(signal, &before, nullptr);
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
      before.sa_sigaction(signal, p_info, p_context);
    } else if (before.sa_handler == SIG_DFL) {
      raise(signal);
    } else if (before.sa_handler != SIG_IGN) {
      before.sa_handler(signal);
    }
  }
  errno = saved;
}

void onResize(int) {
  g_resized = true;
}

void restoreAtExit() {
  restore();
}

}  // namespace

bool terminalAvailable() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

bool takeTerminal(const std::string& take_over, const std::string& give_back,
                  const std::string& errors_to) {
  if (g_taken.taken) return true;
  if (!terminalAvailable() || give_back.size() >= sizeof(g_taken.give_back)) return false;
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return false;
  g_taken.modes = modes;
  std::memcpy(g_taken.give_back, give_back.data(), give_back.size());
  g_taken.give_back_length = give_back.size();
  // Keys come one by one and unechoed, and a read returns at once with what there is (not
  // O_NONBLOCK, which standard output would share); Ctrl-C and Ctrl-\ still send their signals.
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &modes) != 0) return false;
  g_taken.taken = true;
  if (!errors_to.empty()) {
    const int file = open(errors_to.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    const int saved = file >= 0 ? dup(STDERR_FILENO) : -1;
    if (saved >= 0 && dup2(file, STDERR_FILENO) >= 0)
      g_taken.saved_errors = saved;
    else if (saved >= 0)
      close(saved);
    if (file >= 0) close(file);
  }
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    std::atexit(restoreAtExit);
  }
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < RESTORED_COUNT; i++) sigaction(RESTORED_SIGNALS[i], &action, &g_before[i]);
  struct sigaction resize {};
  resize.sa_handler = onResize;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, &g_before_winch);
  g_resized = false;
  writeTerminal(take_over);
  return true;
}

void releaseTerminal() {
  if (!g_taken.taken) return;
  restore();
  for (int i = 0; i < RESTORED_COUNT; i++) {
    struct sigaction now {};
    sigaction(RESTORED_SIGNALS[i], nullptr, &now);
    // A handler set after ours (the game's stop request) stays.
    if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == onSignal)
      sigaction(RESTORED_SIGNALS[i], &g_before[i], nullptr);
  }
  sigaction(SIGWINCH, &g_before_winch, nullptr);
}

bool terminalTaken() {
  return g_taken.taken;
}

bool terminalSize(int* p_columns, int* p_rows) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return false;
  *p_columns = size.ws_col;
  *p_rows = size.ws_row;
  return true;
}

bool terminalResized() {
  return g_resized.exchange(false);
}

std::string readTerminal() {
  std::string bytes;
  char buffer[512];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
      if (bytes.size() > 65536) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return bytes;
}

bool writeTerminal(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

namespace {
// terminfo's entry for $TERM, read once.
bool termKnown() {
  static const bool known = [] {
    int error = 0;
    return setupterm(nullptr, STDOUT_FILENO, &error) == 0;  // OK
  }();
  return known;
}
}  // namespace

int terminalColours() {
  if (!termKnown()) return 0;
  const int colours = tigetnum(const_cast<char*>("colors"));
  return colours > 0 ? colours : 0;
}

std::string terminalString(const char* p_name) {
  if (!termKnown()) return "";
  const char* p_value = tigetstr(const_cast<char*>(p_name));
  // tigetstr's "absent" and "not a string capability" are small negative pointers.
  if (p_value == nullptr || p_value == reinterpret_cast<char*>(-1)) return "";
  return p_value;
}

}  // namespace qx
