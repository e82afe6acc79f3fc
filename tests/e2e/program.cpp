#include "tests/e2e/program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/poll.h"

namespace fs = std::filesystem;

namespace qxtest {

RunDir::RunDir() {
  fs::copy(QX_RUN_DIR, m_dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // A log left in the build's run directory by a game played there by hand is not this run's.
  std::error_code error;
  fs::remove(m_dir.path() + "/quorvex.log", error);
}

Program::Program(const RunDir& run, const Launch& launch)
    : m_run_dir(run.path()), m_log(launch.log), m_title(launch.title) {
  if (!launch.config.empty()) std::ofstream(m_run_dir + "/qx-config.txt") << launch.config;
  std::string out = m_run_dir + "/stdout.txt";
  std::string err = m_run_dir + "/stderr.txt";
  m_pid = fork();
  if (m_pid == 0) {
    if (chdir(m_run_dir.c_str()) != 0) _exit(127);
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0 || err_fd < 0) _exit(127);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    unsetenv("QUORVEX_LOG");
    unsetenv("QUORVEX_CONFIG");
    if (!launch.display.empty()) setenv("DISPLAY", launch.display.c_str(), 1);
    // The player's data (best times, sound settings) in the run directory, never in the home
    // of whoever runs the tests; a launch may name another place.
    setenv("XDG_DATA_HOME", (m_run_dir + "/data").c_str(), 1);
    for (const auto& [name, value] : launch.environment) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    // The software OpenGL driver is unloaded at exit and leaves blocks the leak checker
    // cannot place; the program's own memory is leak-checked by the in-process tests.
    // Freed memory is filled, as the test command asks of the tests themselves.
    setenv("ASAN_OPTIONS", "detect_leaks=0:max_free_fill_size=4096", 1);
    std::vector<char*> argv = {const_cast<char*>("halvorn"),
                               const_cast<char*>("--ignored-argument")};
    for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv("./halvorn", argv.data());
    _exit(127);
  }
}

Program::~Program() {
  // Once reaped, the process id may belong to another process, so it must not be signalled again.
  if (m_pid > 0 && !m_reaped) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (::testing::Test::HasFailure()) {
    // The start of it: a program in trouble can write megabytes, the same lines over and over.
    const size_t most = 16 * 1024;
    // Read after the child is gone, so the file no longer grows.
    std::string err = standardError();
    if (err.size() > most)
      std::fprintf(stderr, "--- the first %zu of the %zu bytes of the program's standard error:\n",
                   most, err.size());
    else if (!err.empty())
      std::fprintf(stderr, "--- the program's standard error:\n");
    std::fprintf(stderr, "%s", err.substr(0, most).c_str());
  }
}

// The whole log is read again at each poll, so a line written before the call counts too.
bool Program::waitForLine(const std::string& text, double seconds) const {
  return waitUntil(
      [&] {
        for (const std::string& line : logLines())
          if (line == text) return true;
        return false;
      },
      seconds, 50);
}

int Program::stop(double seconds) {
  if (!m_reaped) kill(m_pid, SIGTERM);
  return waitForExit(seconds);
}

bool Program::signal(int signal_number) {
  return !m_reaped && kill(m_pid, signal_number) == 0;
}

// Polls without blocking and keeps the status at the first success, so later calls return the same
// answer. After a timeout the child is still running and can be waited for again.
int Program::waitForExit(double seconds) {
  bool ended = waitUntil(
      [&] {
        if (!m_reaped && waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_reaped = true;
        return m_reaped;
      },
      seconds, 20);
  if (!ended) return -1;
  // An exit with 2 gives 2; a death by SIGKILL, signal 9, gives 137. Neither can be mistaken for
  // the -1 of a timeout.
  return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
}

std::vector<std::string> Program::logLines() const {
  std::vector<std::string> lines;
  for (const auto& line : readLines(m_run_dir + "/" + m_log)) lines.push_back(stripPrefix(line));
  return lines;
}

std::string Program::standardError() const {
  return fileText(m_run_dir + "/stderr.txt");
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

unsigned long Program::window() {
  // A failed search leaves 0 here, so the next call searches again.
  if (m_window == 0) m_window = gameWindow(m_title);
  return m_window;
}

bool Program::key(const std::string& key_name) {
  return shell("xdotool windowfocus --sync " + std::to_string(window()) + " key " + key_name);
}

bool Program::pointAt(int pixel_x, int pixel_y) {
  return shell("xdotool mousemove --window " + std::to_string(window()) + " " +
               std::to_string(pixel_x) + " " + std::to_string(pixel_y));
}

bool Program::moveWindow(int x, int y) {
  // The program places its new window itself just after the window appears (centred on the
  // screen): a move made in between would be undone, and on a loaded machine two programs'
  // windows then ended up one over the other. The welcome line comes after that placement.
  if (!waitForLine(WELCOME_LINE, 60)) return false;
  const std::string move = "xdotool windowmove --sync " + std::to_string(window()) + " " +
                           std::to_string(x) + " " + std::to_string(y);
  return waitUntil(
      [&] {
        int at_x = -1, at_y = -1;
        if (windowPosition(window(), &at_x, &at_y) && at_x == x && at_y == y) return true;
        shell(move);
        return false;
      },
      30, 200);
}

bool Program::click() {
  return shell("xdotool click 1");
}

unsigned long gameWindow(const std::string& title) {
  // The anchors make the title match as a whole, and timeout ends a search that would otherwise
  // wait forever.
  std::string command =
      "timeout 30 xdotool search --sync --onlyvisible --name '^" + title + "$' 2>/dev/null";
  FILE* p_out = popen(command.c_str(), "r");
  if (!p_out) return 0;
  unsigned long window_id = 0;
  if (fscanf(p_out, "%lu", &window_id) != 1) window_id = 0;
  pclose(p_out);
  return window_id;
}

bool shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace qxtest
