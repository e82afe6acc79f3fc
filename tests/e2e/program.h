// The real program for whole-program tests: a private copy of the staged run directory, the
// program started in it, its window, input sent to that window like a player's, and its log.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/x11.h"

namespace qxtest {

// A private copy of the staged run directory, removed at the end.
class RunDir {
 public:
  RunDir();
  const std::string& path() const { return m_dir.path(); }

 private:
  TempDir m_dir;
};

// How to start the program: Launch().withConfig("frame_time:5,\n").
struct Launch {
  std::string config;               // written as qx-config.txt when not empty
  std::string log = "quorvex.log";  // the log file the program writes (as the config names it)
  std::string display;              // DISPLAY for the program; empty keeps the test's own
  std::vector<std::string> args;    // after an argument the program must ignore
  std::string title = "Halvorn";    // the window's title: the game's own, or the config's
  // Variables set for the program, in order; an empty value removes the variable.
  std::vector<std::pair<std::string, std::string>> environment;

  Launch& withConfig(std::string text) {
    config = std::move(text);
    return *this;
  }
  Launch& withLog(std::string name) {
    log = std::move(name);
    return *this;
  }
  Launch& withDisplay(std::string name) {
    display = std::move(name);
    return *this;
  }
  Launch& withArgs(std::vector<std::string> arguments) {
    args = std::move(arguments);
    return *this;
  }
  Launch& withTitle(std::string name) {
    title = std::move(name);
    return *this;
  }
  Launch& withEnvironment(std::string name, std::string value) {
    environment.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  // The machine's own audio set-up: none of the OpenAL Soft settings the test command makes
  // (the null driver, or the wave backend's configuration file).
  Launch& withMachineAudio() {
    return withEnvironment("ALSOFT_DRIVERS", "").withEnvironment("ALSOFT_CONF", "");
  }
};

// The program running in a run directory. Its standard output and error go to files there;
// they are printed when the test has failed, so that sanitizer reports are not lost.
class Program {
 public:
  explicit Program(const RunDir& run, const Launch& launch = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Waits until some line of the log, prefix removed, equals `text`; false after `seconds`.
  bool waitForLine(const std::string& text, double seconds = 20) const;
  // Sends a termination request and returns the exit status, or -1 if it did not end in time.
  int stop(double seconds = 20);
  // Sends a signal; false when it has ended already.
  bool signal(int signal_number);
  pid_t pid() const { return m_pid; }
  // Waits for the exit status after the program ended by itself; -1 if it did not in time.
  // A program killed by a signal gives 128 plus the signal's number.
  int waitForExit(double seconds = 20);

  std::vector<std::string> logLines() const;
  std::string standardError() const;

  // The game window's id, once it is up (found once, then remembered); 0 if it does not come.
  unsigned long window();
  WindowShot shot() { return WindowShot::capture(window()); }
  WindowShot shot(PixelRect part) { return WindowShot::capture(window(), part); }

  // Player input through xdotool; false when the command failed.
  bool key(const std::string& key_name);   // focuses the window, then presses and releases
  bool pointAt(int pixel_x, int pixel_y);  // moves the pointer within the window
  bool click();                            // left button, wherever the pointer is
  // Moves the window to this place on the screen (there is no window manager to place it),
  // once the program has placed it itself; false when it does not stand there in time.
  bool moveWindow(int x, int y);

 private:
  std::string m_run_dir;
  std::string m_log;
  std::string m_title;
  pid_t m_pid = -1;
  bool m_reaped = false;
  int m_status = 0;  // as waitpid gave it, once reaped
  unsigned long m_window = 0;
};

// The one visible window with this title on the case's display (each window test has one of its
// own); 0 if none comes within 30 seconds (a sanitized program on a busy machine can take a
// while to start).
unsigned long gameWindow(const std::string& title = "Halvorn");

// The whole of a file, byte for byte; "" when it cannot be read.
std::string fileText(const std::string& path);

// Runs a shell command with its output discarded; true on exit status 0.
bool shell(const std::string& command);

// Whether some line of the program's log, prefix removed, starts with `start`.
inline bool logHas(const Program& program, const std::string& start) {
  for (const std::string& line : program.logLines())
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

// The line the game writes once its engine has started (its window placed).
inline const char* const WELCOME_LINE = "Welcome to Halvorn. A game by Quenn and Tarv";

// The one line a program writes when no audio device could be opened.
inline const char* const SOUND_IS_OFF =
    "Sound is off: no audio playback device opened; sounds and music play silently.";

}  // namespace qxtest
