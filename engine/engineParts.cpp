// The engine's assembly: the managers the game manager starts, in their order, and the frame's
// turns. The only engine file that sees every layer.
#include "engine/core/engineParts.h"

#include <iterator>

#include "engine/core/Config.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/InputManager.h"
#include "engine/events/NetworkManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/PathManager.h"
#include "engine/world/WorldManager.h"

namespace qx {

namespace {

// Rows stand in start order, and the input row must follow the display row because
// InputManager::startUp() fails outside headless mode until the display is started. Each row
// reaches its manager through a lambda, so building the table creates no manager. Just the network
// row ends in a condition, the networking setting; the others hold null there.
const EngineManager MANAGERS[] = {
    {[]() -> Manager& { return DisplayManager::getInstance(); }, "Display manager started.",
     "GameManager::startUp(): Error! Starting display manager.", "Display manager stopped",
     []() -> std::string {
       // An empty reason falls back to the general text, so the failure message is never blank.
       const std::string& why = DisplayManager::getInstance().getStartUpFailure();
       return why.empty() ? "the display could not start" : why;
     },
     nullptr},
    {[]() -> Manager& { return InputManager::getInstance(); }, "Input manager started.",
     "GameManager::startUp(): Error! Starting input manager.", "Input manager stopped",
     []() -> std::string { return "the input manager could not start"; }, nullptr},
    {[]() -> Manager& { return NetworkManager::getInstance(); }, "Network manager started.",
     "GameManager::startUp(): Error! Starting network manager.", "Network manager stopped",
     []() -> std::string { return "the network manager could not start"; },
     []() { return Config::getInstance().getNetworking(); }},
    {[]() -> Manager& { return ResourceManager::getInstance(); }, "Resource manager started.",
     "GameManager::startUp(): Error! Starting resource manager.", "Resource manager stopped",
     []() -> std::string { return "the resource manager could not start"; }, nullptr},
    {[]() -> Manager& { return WorldManager::getInstance(); }, "World manager started.",
     "GameManager::startUp(): Error starting world manager.", "World manager stopped",
     []() -> std::string { return "the world manager could not start"; }, nullptr},
    {[]() -> Manager& { return PathManager::getInstance(); }, "Path manager started.",
     "GameManager::startUp(): Error starting path manager.", "Path manager stopped",
     []() -> std::string { return "the path manager could not start"; }, nullptr},
};

// Makes the world's boundary and its view the same box, measured in characters: a window of 80 by
// 24 characters gives a box from (0, 0), 80 wide and 24 high. The display's character counts must
// therefore be known before this runs.
void sizeWorldToWindow() {
  const DisplayManager& display = DisplayManager::getInstance();
  WorldManager& world_manager = WorldManager::getInstance();
  Box screen(Vector(0, 0), static_cast<float>(display.getHorizontalChars()),
             static_cast<float>(display.getVerticalChars()));
  world_manager.setBoundary(screen);
  world_manager.setView(screen);
  world_manager.setViewSlack(Vector(1.0f / 3.0f, 1.0f / 3.0f));
}

void updateWorld() {
  WorldManager::getInstance().update();
}

// Presenting comes before drawing, so this call shows what was drawn before it. Input is read
// ahead of the update, which lets objects react to a key in the same turn. With update_world false
// the world stands still, but input, drawing and the network still get their turns.
void frameTurns(bool update_world) {
  DisplayManager::getInstance().presentFrame();
  InputManager::getInstance().getInput();
  if (update_world) updateWorld();
  WorldManager::getInstance().draw();
  NetworkManager& network_manager = NetworkManager::getInstance();
  // The network manager may not have been started, as its row in the table is conditional.
  if (network_manager.isStarted()) network_manager.frameTurn();
}

void pathTurn(int budget_ms) {
  PathManager::getInstance().cycle(budget_ms);
}

// The values are matched to the fields by position, so their order must follow EngineParts. The
// count is taken from the table and follows any row added to it.
const EngineParts PARTS = {MANAGERS,          static_cast<int>(std::size(MANAGERS)),
                           sizeWorldToWindow, frameTurns,
                           updateWorld,       pathTurn};

}  // namespace

const EngineParts& engineParts() {
  return PARTS;
}

}  // namespace qx
