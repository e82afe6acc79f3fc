// Pictures of Halvorn's later scenes, which are slow to reach by playing: level N (1 to 5) with
// a missile in flight and its trail, or the win screen with its fireworks. The game's own
// objects are set up the way play reaches them (the start screen's P, then levels cleared the
// way a hit clears them), the game loop's work is run frame by frame, and one frame is saved.
// Run it in the run directory (sprites, sounds, the font); needs a display.
// Usage: game_shots level1|level2|level3|level4|level5|win OUT.png
#include <SFML/Graphics.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Quorvex.h"
#include "engine/events/EventStep.h"
#include "game/GameStart.h"
#include "game/LevelClearScreen.h"
#include "game/LevelManager.h"
#include "game/MissileSilo.h"
#include "game/WinScreen.h"
#include "game/assets.h"

namespace {

int step_count = 0;

// One pass of the game loop's work: step, update, draw. Returns what the window then holds;
// presenting it afterwards clears the window for the next frame.
sf::Image frame(bool keep) {
  qx::EventStep step(step_count++);
  qx::GameManager::getInstance().onEvent(&step);
  qx::WorldManager::getInstance().update();
  qx::WorldManager::getInstance().draw();
  sf::Image picture;
  if (keep) {
    sf::RenderWindow& window = *qx::DisplayManager::getInstance().drawDirectly();
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    picture = texture.copyToImage();
  }
  qx::DisplayManager::getInstance().presentFrame();
  return picture;
}

// The level being played is won: its target goes and the level-clear screen's time is up,
// which starts the next level (or the win screen after the last).
void clearLevel() {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  world.markForDelete(world.objectsOfType("target"));
  world.update();
  world.markForDelete(new LevelClearScreen);
  world.update();
}

MissileSilo* findSilo() {
  qx::ObjectList silos = qx::WorldManager::getInstance().objectsOfType("MissileSilo");
  qx::ObjectListIterator li(&silos);
  return li.isDone() ? nullptr : static_cast<MissileSilo*>(li.currentObject());
}

// The pointer where the player holds it: the reticle is drawn there and missiles steer to it.
void pointAt(qx::Vector where) {
  qx::EventMouse moved;
  moved.setMouseAction(qx::MOVED);
  moved.setMousePosition(where);
  qx::InputManager::getInstance().onEvent(&moved);
}

// Sets up the scene; the number of frames to run before the picture, or -1 for an unknown one.
int setUp(const std::string& scene) {
  auto p_start = new GameStart;
  p_start->start();
  if (scene == "win") {
    for (int i = 0; i < 5; i++) clearLevel();
    return 60;  // well into the fireworks
  }
  if (scene.size() != 6 || scene.compare(0, 5, "level") != 0 || scene[5] < '1' || scene[5] > '5')
    return -1;
  for (int i = 0; i < scene[5] - '1'; i++) clearLevel();
  MissileSilo* p_silo = findSilo();
  if (!p_silo) return -1;
  // Left and low: every level leaves the space beside and above the silo open.
  qx::Vector aim(20, 16);
  pointAt(aim);
  p_silo->fire(aim);
  return 18;  // nine cells flown, three puffs of trail
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: game_shots level1|level2|level3|level4|level5|win OUT.png\n");
    return 2;
  }
  setenv("QUORVEX_LOG", "game_shots.log", 0);
  qx::GameManager& game = qx::GameManager::getInstance();
  if (game.startUp() != 0 || !qx::DisplayManager::getInstance().hasWindow()) {
    std::fprintf(stderr, "game_shots: the engine did not start with a window\n");
    game.shutDown();
    return 1;
  }
  LevelManager& levels = LevelManager::getInstance();
  if (levels.startUp() != 0) {
    game.shutDown();
    return 1;
  }
  loadResources();

  int frames = setUp(argv[1]);
  bool saved = false;
  if (frames < 0) {
    std::fprintf(stderr, "game_shots: no scene '%s'\n", argv[1]);
  } else {
    for (int i = 1; i < frames; i++) frame(false);
    saved = frame(true).saveToFile(argv[2]);
  }
  levels.shutDown();
  game.shutDown();
  return saved ? 0 : 1;
}
