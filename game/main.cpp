// Halvorn's entry: starts the engine and the game, runs the game loop until the game ends,
// and stops everything again. Command-line arguments are ignored.
#include "engine/Quorvex.h"
#include "game/assets.h"

namespace {
// Ctrl-C or a termination request ends the game the way closing the window does, even when it
// comes before the game loop has started.
void stopGame() {
  qx::GameManager::getInstance().requestStop();
}
}  // namespace

int main() {
  qx::GameManager& game_manager = qx::GameManager::getInstance();
  qx::LogManager& log_manager = qx::LogManager::getInstance();

  if (game_manager.startUp() != 0) log_manager.writeLog("Error starting the game manager");
  if (qx::Config::getInstance().getSignals()) qx::catchStopSignals(stopGame);

  log_manager.setFlush(true);
  log_manager.writeLog("Welcome to Halvorn. A game by Quenn and Tarv");
  loadResources();
  qx::splash();

  game_manager.run();

  game_manager.shutDown();
  return 0;
}
