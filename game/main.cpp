// Halvorn's entry: starts the engine and the game, runs the game loop until the game ends,
// and stops everything again. Options: --demo (the autopilot plays one game, then the program
// ends), --idle-steps N (quiet steps on the start screen before the autopilot's demo),
// --record DIR and --record-every N (save every Nth frame as a PNG); other arguments are
// ignored.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Quorvex.h"
#include "engine/core/platform.h"
#include "game/DemoDirector.h"
#include "game/FrameRecorder.h"
#include "game/GameStart.h"
#include "game/LevelManager.h"
#include "game/assets.h"

namespace {

struct Options {
  bool demo = false;
  int idle_steps = DEFAULT_IDLE_STEPS;
  std::string record_folder;
  int record_every = 3;
};

// A count given after an option; `fallback` when missing or not a positive number.
int countAfter(int argc, char** argv, int i, int fallback) {
  if (i + 1 >= argc) return fallback;
  int value = std::atoi(argv[i + 1]);
  return value > 0 ? value : fallback;
}

Options readOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--demo") == 0) options.demo = true;
    if (std::strcmp(argv[i], "--idle-steps") == 0)
      options.idle_steps = countAfter(argc, argv, i, options.idle_steps);
    if (std::strcmp(argv[i], "--record-every") == 0)
      options.record_every = countAfter(argc, argv, i, options.record_every);
    if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) options.record_folder = argv[i + 1];
  }
  return options;
}

// Ctrl-C or a termination request ends the game the way closing the window does, even when it
// comes before the game loop has started.
void stopGame() {
  qx::GameManager::getInstance().requestStop();
}

// A game that wants a window but has none could not be seen or quit.
bool windowMissing() {
  return !qx::Config::getInstance().getHeadless() && !qx::DisplayManager::getInstance().hasWindow();
}

// Says in one line on standard error why the game cannot run, stops what did start and gives
// the program's exit status.
int cannotRun(const std::string& why) {
  std::fprintf(stderr, "halvorn: %s\n", why.c_str());
  LevelManager& level_manager = LevelManager::getInstance();
  if (level_manager.isStarted()) level_manager.shutDown();
  qx::GameManager::getInstance().shutDown();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = readOptions(argc, argv);
  qx::GameManager& game_manager = qx::GameManager::getInstance();
  qx::LogManager& log_manager = qx::LogManager::getInstance();
  LevelManager& level_manager = LevelManager::getInstance();

  // A game whose engine did not start would run blind (or write its complaints for ever).
  if (game_manager.startUp() != 0) {
    log_manager.writeLog("Error starting the game manager");
    if (windowMissing() && !qx::windowSystemAvailable())
      return cannotRun("no display found; the game needs a window to play in.");
    return cannotRun("the engine could not start: " + game_manager.getStartUpFailure() + ".");
  }
  if (windowMissing()) return cannotRun("no display found; the game needs a window to play in.");
  if (level_manager.startUp() != 0) {
    log_manager.writeLog("Error starting level manager");
    return cannotRun("the level manager could not start.");
  }
  if (qx::Config::getInstance().getSignals()) qx::catchStopSignals(stopGame);

  log_manager.setFlush(true);
  log_manager.writeLog("Welcome to Halvorn. A game by Quenn and Tarv");
  loadResources();
  // The demo goes straight to its game.
  if (!options.demo) qx::splash();
  if (!options.record_folder.empty())
    new FrameRecorder(options.record_folder, options.record_every);
  new GameStart;
  new DemoDirector(options.demo, options.idle_steps);

  game_manager.run();

  level_manager.shutDown();
  game_manager.shutDown();
  return 0;
}
