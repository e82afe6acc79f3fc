// Halvorn's command-line options, and their reading: a pure function from the arguments to the
// options or to the one line that says what is wrong with them, so that the program can refuse
// a bad command line before it starts anything. Arguments that are not options of ours are
// ignored.
#pragma once

#include <string>

#include "game/DemoDirector.h"

const int DEFAULT_SERVE_PORT = 7117;
// The exit status of a command line that cannot be used.
const int USAGE_STATUS = 2;

struct Options {
  bool help = false;
  bool demo = false;
  int idle_steps = DEFAULT_IDLE_STEPS;
  std::string record_folder;  // frames are numbered alike in a served game and its watchers
  int record_every = 3;
  bool record_pairs = false;
  bool record_cells = false;  // the frames' cells as text instead of pictures
  bool serve = false;
  int serve_port = DEFAULT_SERVE_PORT;
  std::string serve_address = "127.0.0.1";
  std::string watch;  // HOST:PORT, with a host and a port from 1 to 65535
  std::string save_replay;  // the file the game is saved in as a replay
  std::string replay;       // the replay played instead of the player's input
  bool terminal = false;    // shown in the text terminal the program runs in
};

struct OptionsRead {
  Options options;
  std::string error;  // empty when the command line can be used
};

// Reads argv[1] to argv[argc - 1]. Later options of the same name win. A value is the word
// after its option; a word starting with "--" is the next option instead, so `--serve --demo`
// serves on the default port and `--watch --demo` lacks its value.
OptionsRead readOptions(int argc, const char* const* argv);

// A watch address, HOST:PORT, as its host and its port from 1 to 65535; false when it is not one.
bool splitHostAndPort(const std::string& text, std::string* p_host, int* p_port);

// What `--help` prints: one line per option.
std::string optionsHelp();
