// Halvorn's entry: starts the engine and the game, runs the game loop until the game ends,
// and stops everything again. Command-line arguments are ignored.
#include <cstdio>

#include "engine/Quorvex.h"
#include "game/GameStart.h"
#include "game/LevelManager.h"
#include "game/assets.h"

namespace {
// Ctrl-C or a termination request ends the game the way closing the window does, even when it
// comes before the game loop has started.
void stopGame() {
  qx::GameManager::getInstance().requestStop();
}

// A game that wants a window but has none could not be seen or quit.
bool windowMissing() {
  return !qx::Config::getInstance().getHeadless() && !qx::DisplayManager::getInstance().hasWindow();
}
}  // namespace

int main() {
  qx::GameManager& game_manager = qx::GameManager::getInstance();
  qx::LogManager& log_manager = qx::LogManager::getInstance();
  LevelManager& level_manager = LevelManager::getInstance();

  if (game_manager.startUp() != 0) log_manager.writeLog("Error starting the game manager");
  if (windowMissing()) {
    std::fprintf(stderr, "halvorn: no display found; the game needs a window to play in.\n");
    game_manager.shutDown();
    return 1;
  }
  if (level_manager.startUp() != 0) log_manager.writeLog("Error starting level manager");
  if (qx::Config::getInstance().getSignals()) qx::catchStopSignals(stopGame);

  log_manager.setFlush(true);
  log_manager.writeLog("Welcome to Halvorn. A game by Quenn and Tarv");
  loadResources();
  qx::splash();
  new GameStart;

  game_manager.run();

  level_manager.shutDown();
  game_manager.shutDown();
  return 0;
}
