// Halvorn in a text terminal: a real terminal emulator (tmux, on a server of the case's own)
// runs a shell in the program's run directory, the program is started from it as a player
// would, its screen is read back with capture-pane, and keys and SGR mouse reports are typed
// into the pane. After the game the shell must be as it was (stty's settings).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/program.h"
#include "tests/support/loopback.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A terminal of `columns` by `rows` cells running a plain shell in the run directory, on a tmux
// server of its own (gone with it).
class Pane {
 public:
  Pane(const RunDir& run, int columns = 100, int rows = 30)
      : m_run(run.path()), m_socket("qx-test-" + std::to_string(getpid())) {
    // The pane's programs see no display: the terminal is all they have, as over SSH; and
    // the machine's own audio set-up (none here: the game plays silently, and its one line
    // about it goes to the log, not over the picture).
    m_started =
        shell(tmux() + " -f /dev/null new-session -d -s game -x " + std::to_string(columns) +
              " -y " + std::to_string(rows) + " -c " + shellQuoted(m_run) + " " +
              shellQuoted("env -u DISPLAY -u ALSOFT_DRIVERS -u ALSOFT_CONF XDG_DATA_HOME=" + m_run +
                          "/data ASAN_OPTIONS=detect_leaks=0 "
                          "PS1='$ ' bash --norc --noprofile"));
  }
  ~Pane() { shell(tmux() + " kill-server"); }
  bool started() const { return m_started; }

  // The terminal made another size, as a player drags its window.
  bool resize(int columns, int rows) {
    return shell(tmux() + " resize-window -t game -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows));
  }
  // A key by tmux's name for it ("C-c", "Enter").
  bool press(const std::string& key) { return shell(tmux() + " send-keys -t game " + key); }
  // Typed as it stands, then Enter when asked.
  bool type(const std::string& text, bool enter = false) {
    return shell(tmux() + " send-keys -t game -l " + shellQuoted(text)) &&
           (!enter || shell(tmux() + " send-keys -t game Enter"));
  }
  // A report of the mouse as an xterm in SGR mode sends it: `button` (0 left; +32 a move), at a
  // cell counted from 0; `press` false for a release.
  bool mouse(int button, int column, int row, bool press = true) {
    char report[64];
    std::snprintf(report, sizeof report, "\033[<%d;%d;%d%c", button, column + 1, row + 1,
                  press ? 'M' : 'm');
    return type(report);
  }
  // What the pane shows, row by row.
  std::vector<std::string> screen() {
    std::vector<std::string> rows;
    FILE* p_out = popen((tmux() + " capture-pane -p -t game").c_str(), "r");
    if (!p_out) return rows;
    char line[1024];
    while (std::fgets(line, sizeof line, p_out)) {
      std::string row = line;
      if (!row.empty() && row.back() == '\n') row.pop_back();
      rows.push_back(row);
    }
    pclose(p_out);
    return rows;
  }
  bool shows(const std::string& text) {
    for (const std::string& row : screen())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  // The character at a cell of the pane, or ' '.
  char at(int column, int row) {
    const std::vector<std::string> rows = screen();
    if (row < 0 || row >= static_cast<int>(rows.size())) return ' ';
    const std::string& line = rows[row];
    return column >= 0 && column < static_cast<int>(line.size()) ? line[column] : ' ';
  }
  std::string file(const std::string& name) const { return fileText(m_run + "/" + name); }
  void remove(const std::string& name) const { std::remove((m_run + "/" + name).c_str()); }

 private:
  std::string tmux() const { return "tmux -L " + m_socket; }

  std::string m_run;
  std::string m_socket;
  bool m_started = false;
};

// The 80 x 24 picture in the middle of a 100 x 30 pane.
const int LEFT = 10;
const int TOP = 3;

// Starts the program from the pane's shell, noting the terminal's settings before and after
// it and its exit status.
bool startGame(Pane& pane, const std::string& args) {
  // Gone before the line is typed: the shell runs it when it gets to it.
  pane.remove("stty-after.txt");
  pane.remove("status.txt");
  return pane.type("echo $$ > shell.txt; stty -g > stty-before.txt; ./halvorn " + args +
                       "; echo $? > status.txt; stty -g > stty-after.txt",
                   true);
}

void expectTheShellAsItWas(Pane& pane) {
  ASSERT_TRUE(waitUntil([&] { return !pane.file("stty-after.txt").empty(); }, 30));
  EXPECT_EQ(pane.file("stty-after.txt"), pane.file("stty-before.txt"));
  // The shell's prompt is back, below what was there before the game.
  EXPECT_TRUE(waitUntil([&] { return pane.shows("$ "); }, 10));
}

}  // namespace

// Without a display the game plays in the terminal: the start screen, P and level 1's walls
// where the layout puts them, the reticle under the mouse and a click that fires, and Q.
TEST(Terminal, WithoutADisplayTheGamePlaysInTheTerminalWithKeysAndTheMouse) {
  RunDir run;
  Pane pane(run);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(startGame(pane, ""));
  // The splash ends at a key; the start screen's text follows.
  ASSERT_TRUE(waitUntil(
      [&] {
        pane.type(" ");
        return pane.shows("P to play");
      },
      60, 300))
      << [&] {
           std::string all;
           for (const std::string& row : pane.screen()) all += row + "\n";
           return all;
         }();
  ASSERT_TRUE(pane.type("p"));
  // Level 1: walls across rows 12 to 14 with the gap at columns 21 to 28.
  ASSERT_TRUE(waitUntil([&] { return pane.at(LEFT + 5, TOP + 13) == '#'; }, 30));
  EXPECT_EQ(pane.at(LEFT + 24, TOP + 13), ' ');
  EXPECT_EQ(pane.at(LEFT + 60, TOP + 13), '#');
  // The reticle follows the pointer.
  ASSERT_TRUE(pane.mouse(35, LEFT + 30, TOP + 6));
  ASSERT_TRUE(waitUntil([&] { return pane.at(LEFT + 30, TOP + 6) == '+'; }, 20));
  // A click fires: the missiles' view counts one down.
  ASSERT_TRUE(pane.mouse(0, LEFT + 30, TOP + 6));
  ASSERT_TRUE(pane.mouse(0, LEFT + 30, TOP + 6, false));
  EXPECT_TRUE(waitUntil([&] { return pane.shows("Missiles Left 19"); }, 20));
  // Made too small, the terminal shows a notice; made large again, the game.
  ASSERT_TRUE(pane.resize(70, 20));
  EXPECT_TRUE(waitUntil([&] { return pane.shows("make the terminal at least 80 x 24"); }, 20));
  ASSERT_TRUE(pane.resize(100, 30));
  EXPECT_TRUE(waitUntil([&] { return pane.at(LEFT + 60, TOP + 13) == '#'; }, 20));
  ASSERT_TRUE(pane.type("q"));
  ASSERT_NO_FATAL_FAILURE(expectTheShellAsItWas(pane));
  EXPECT_EQ(pane.file("status.txt"), "0\n");

  // A start that fails after the terminal was taken gives it back before it says why.
  ASSERT_TRUE(startGame(pane, "--terminal --replay missing.qxr"));
  ASSERT_NO_FATAL_FAILURE(expectTheShellAsItWas(pane));
  EXPECT_EQ(pane.file("status.txt"), "1\n");
  EXPECT_TRUE(pane.shows("halvorn: cannot play the replay missing.qxr"));
}

// The autopilot's demo, asked for in the terminal, clears all five levels there; a termination
// request, Ctrl-C and a crash then leave the shell as it was too.
TEST(Terminal, TheDemoClearsEveryLevelInTheTerminalAndATerminationRequestGivesItBack) {
  RunDir run;
  Pane pane(run);
  ASSERT_TRUE(pane.started());
  std::ofstream(run.path() + "/qx-config.txt") << "frame_time:10,\n";
  ASSERT_TRUE(startGame(pane, "--demo --terminal"));
  ASSERT_TRUE(waitUntil(
      [&] {
        return pane.file("quorvex.log").find("Autopilot: level 5 cleared") != std::string::npos;
      },
      240, 200));
  ASSERT_NO_FATAL_FAILURE(expectTheShellAsItWas(pane));
  EXPECT_EQ(pane.file("status.txt"), "0\n");

  // Played again and ended from outside: a termination request and Ctrl-C end it well, a
  // crash badly; the shell is as it was each time.
  for (const char* end : {"TERM", "C-c", "SEGV"}) {
    SCOPED_TRACE(end);
    ASSERT_TRUE(startGame(pane, "--terminal"));
    ASSERT_TRUE(waitUntil([&] { return pane.shows("P to play") || pane.shows("#"); }, 60, 200));
    if (std::string(end) == "C-c") {
      ASSERT_TRUE(pane.press("C-c"));
    } else {
      // The game is the pane's shell's child.
      const std::string shell_pid = pane.file("shell.txt");
      ASSERT_TRUE(
          shell(std::string("pkill -") + end + " -P " + shell_pid.substr(0, shell_pid.find('\n'))));
    }
    ASSERT_NO_FATAL_FAILURE(expectTheShellAsItWas(pane));
    if (std::string(end) == "SEGV")
      EXPECT_NE(pane.file("status.txt"), "0\n");
    else
      EXPECT_EQ(pane.file("status.txt"), "0\n");
  }
}

// A served game watched in a terminal: the served demo's walls show there, and the watcher ends
// with the game.
TEST(Terminal, AServedGameIsWatchedInATerminal) {
  const std::string port = std::to_string(freeLoopbackPort());
  RunDir served_dir, watcher_dir;
  Program served(served_dir, Launch()
                                 .withConfig("frame_time:20,\nwindow_title:Served,\n")
                                 .withTitle("Served")
                                 .withArgs({"--serve", port, "--demo"}));
  ASSERT_TRUE(served.waitForLine(WELCOME_LINE, 60));
  Pane pane(watcher_dir);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(startGame(pane, "--watch 127.0.0.1:" + port + " --terminal"));
  // Level 1's walls, then (once the served game is over) the watcher's end.
  EXPECT_TRUE(waitUntil([&] { return pane.at(LEFT + 5, TOP + 13) == '#'; }, 60, 100));
  EXPECT_EQ(served.waitForExit(240), 0);
  ASSERT_NO_FATAL_FAILURE(expectTheShellAsItWas(pane));
  EXPECT_EQ(pane.file("status.txt"), "0\n");
}

namespace {

std::vector<std::string> cellFrames(const RunDir& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(dir.path() + "/frames", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    if (it->path().extension() == ".cells") names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// One replay of the autopilot's game, played in a window and in the terminal: every frame saved
// by both shows the same cells, characters and colours alike.
TEST(Terminal, AReplayShowsTheSameCellsInTheTerminalAsInAWindow) {
  RunDir recorded, windowed, termed;
  {
    Program program(recorded, Launch()
                                  .withConfig("headless:true,\nframe_time:0,\n")
                                  .withArgs({"--demo", "--save-replay", "demo.qxr"}));
    ASSERT_EQ(program.waitForExit(120), 0);
  }
  for (const RunDir* p_dir : {&windowed, &termed})
    std::filesystem::copy_file(recorded.path() + "/demo.qxr", p_dir->path() + "/demo.qxr");
  const std::vector<std::string> record = {"--replay", "demo.qxr",       "--record",
                                           "frames",   "--record-every", "5"};
  {
    std::vector<std::string> args = record;
    args.push_back("--record-cells");
    Program program(windowed, Launch().withConfig("frame_time:10,\n").withArgs(args));
    ASSERT_EQ(program.waitForExit(240), 0) << program.standardError();
  }
  {
    std::ofstream(termed.path() + "/qx-config.txt") << "frame_time:10,\n";
    Pane pane(termed);
    ASSERT_TRUE(pane.started());
    std::string line;
    for (const std::string& arg : record) line += arg + " ";
    ASSERT_TRUE(startGame(pane, line));
    ASSERT_TRUE(waitUntil([&] { return !pane.file("status.txt").empty(); }, 240, 200));
    EXPECT_EQ(pane.file("status.txt"), "0\n");
  }
  int compared = 0;
  std::vector<std::string> differing;
  for (const std::string& name : cellFrames(windowed)) {
    const std::string seen = fileText(termed.path() + "/frames/" + name);
    if (seen.empty()) continue;
    compared++;
    if (seen != fileText(windowed.path() + "/frames/" + name)) differing.push_back(name);
  }
  std::printf("a replay in a window and in the terminal: %d frames of cells compared\n", compared);
  EXPECT_GT(compared, 250);
  EXPECT_TRUE(differing.empty()) << differing.size() << " differ, the first "
                                 << (differing.empty() ? "" : differing[0]);
}
