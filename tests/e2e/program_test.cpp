// Runs the real program in a copy of its run directory and checks what it leaves in its log.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/LogCapture.h"
#include "tests/support/x11.h"

namespace fs = std::filesystem;

namespace {

class Program {
 public:
  explicit Program(const std::string& run_dir, const std::string& log = "quorvex.log")
      : m_run_dir(run_dir), m_log(log) {
    m_pid = fork();
    if (m_pid == 0) {
      if (chdir(run_dir.c_str()) != 0) _exit(127);
      unsetenv("QUORVEX_LOG");
      unsetenv("QUORVEX_CONFIG");
      // The software OpenGL driver is unloaded at exit and leaves blocks the leak checker
      // cannot place; the program's own memory is leak-checked by the in-process tests.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      execl("./halvorn", "halvorn", "--ignored-argument", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Program() {
    if (m_pid > 0 && !m_reaped) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }

  // Waits until some line of the log ends with `text`; false after `seconds`.
  bool waitForLine(const std::string& text, int seconds = 20) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const std::string& line : logLines()) {
        if (line == text) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Sends a termination request and returns the exit status, or -1 if it did not end in time.
  int stop(int seconds = 20) {
    kill(m_pid, SIGTERM);
    return waitForExit(seconds);
  }

  // Waits for the exit status after the program ended by itself; -1 if it did not in time.
  int waitForExit(int seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    for (const auto& line : qxtest::readLines(m_run_dir + "/" + m_log))
      lines.push_back(qxtest::stripPrefix(line));
    return lines;
  }

 private:
  std::string m_run_dir;
  std::string m_log;
  pid_t m_pid;
  bool m_reaped = false;
};

// A private copy of the staged run directory.
class RunDir {
 public:
  RunDir() {
    fs::copy(QX_RUN_DIR, m_dir.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  const std::string& path() const { return m_dir.path(); }

 private:
  qxtest::TempDir m_dir;
};

}  // namespace

TEST(Program, StartsWritesItsLogAndStopsCleanlyOnRequest) {
  RunDir run;
  Program program(run.path());
  ASSERT_TRUE(program.waitForLine("Welcome to Halvorn. A game by Quenn and Tarv"));
  // the welcome line is in the file while the game runs: lines are flushed as written
  EXPECT_EQ(program.stop(), 0);

  std::vector<std::string> lines = program.logLines();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "****************************************************",
                       "** Quorvex version 4.22 **",
                       "** Game engine started **",
                       "****************************************************",
                       "Welcome to Halvorn. A game by Quenn and Tarv",
                       "****************************************************",
                       "** Game engine stopped **",
                   }));
}

TEST(Program, ConfigurationChoosesTheLogFile) {
  RunDir run;
  std::ofstream(run.path() + "/qx-config.txt") << "# where the log goes\r\nlogfile:game.log,\r\n";
  Program program(run.path(), "game.log");
  EXPECT_TRUE(program.waitForLine("Welcome to Halvorn. A game by Quenn and Tarv"));
  EXPECT_EQ(program.stop(), 0);
  EXPECT_EQ(program.logLines().back(), "** Game engine stopped **");
  EXPECT_FALSE(fs::exists(run.path() + "/quorvex.log"));
}

namespace {
// The game window's id, once it is up; 0 if it does not come.
unsigned long gameWindow() {
  // The window carries the configured title; window tests take turns, so it is the only one.
  FILE* p_out =
      popen("timeout 10 xdotool search --sync --onlyvisible --name '^Quorvex$' 2>/dev/null", "r");
  if (!p_out) return 0;
  unsigned long window_id = 0;
  if (fscanf(p_out, "%lu", &window_id) != 1) window_id = 0;
  pclose(p_out);
  return window_id;
}

long greenPixels(unsigned long window_id) {
  return qxtest::countWindowPixels(window_id, 0, 255, 0, 60);
}
}  // namespace

TEST(Program, TheSplashPlaysAndAKeyEndsItAtOnce) {
  RunDir run;
  Program program(run.path());
  ASSERT_TRUE(program.waitForLine("Welcome to Halvorn. A game by Quenn and Tarv"));
  unsigned long window_id = gameWindow();
  ASSERT_NE(window_id, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the name has slid in
  EXPECT_GT(greenPixels(window_id), 500);                        // the engine's name, in green

  std::string key =
      "xdotool windowfocus --sync " + std::to_string(window_id) + " key space >/dev/null 2>&1";
  ASSERT_EQ(std::system(key.c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(greenPixels(window_id), 0);  // gone well before its 90 frames (3 s) were up

  ASSERT_TRUE(qxtest::requestWindowClose(window_id));
  EXPECT_EQ(program.waitForExit(), 0);
}

TEST(Program, ClosingTheWindowEndsTheGameEvenDuringTheSplash) {
  RunDir run;
  Program program(run.path());
  ASSERT_TRUE(program.waitForLine("Welcome to Halvorn. A game by Quenn and Tarv"));
  unsigned long window_id = gameWindow();
  ASSERT_NE(window_id, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_GT(greenPixels(window_id), 0);  // the splash is still on

  ASSERT_TRUE(qxtest::requestWindowClose(window_id));
  EXPECT_EQ(program.waitForExit(), 0);
  std::vector<std::string> lines = program.logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "** Game engine stopped **");
}
