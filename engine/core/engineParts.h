// What the game manager drives without knowing the other managers' classes: the managers that
// start after the log, in start-up order, what is set up once they all run, and the turns each
// frame gives them. The engine's assembly (engine/engineParts.cpp), the one place that sees
// every layer, defines them; core itself never includes the layers above it.
#pragma once

#include <cstdint>
#include <string>

namespace qx {

class Manager;

struct EngineManager {
  Manager& (*manager)();
  const char* started;   // logged at level 1
  const char* failed;    // logged when it does not start
  const char* stopped;   // logged at level 1
  std::string (*why)();  // what failed, in a few words for the player
  bool (*wanted)();      // whether the configuration asks for it; null: always
};

struct EngineParts {
  // Started in this order, stopped in the reverse one. Adding a manager is one entry.
  const EngineManager* managers;
  int manager_count;
  // Once every manager runs: the world and the view as large as the window.
  void (*afterStartUp)();
  // A frame's turns after the step event: present, input, world update (unless the world is
  // stepped from outside the loop) and draw, network.
  void (*frameTurns)(bool update_world);
  // The world's update alone, for a world stepped from outside the loop.
  void (*updateWorld)();
  // Searching gets the time given, in milliseconds, after the other turns.
  void (*pathTurn)(int budget_ms);
};

const EngineParts& engineParts();

}  // namespace qx
