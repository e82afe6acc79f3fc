// What the benchmarks of Halvorn's frames share: their configuration and start, a frame of the
// loop, and getting to a level as the game does.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/timing.h"
#include "engine/Quorvex.h"
#include "engine/events/EventStep.h"
#include "game/GameStart.h"
#include "game/LevelClearScreen.h"
#include "game/LevelManager.h"
#include "game/Missile.h"
#include "game/MissileSilo.h"
#include "game/assets.h"

namespace qxbench {

// The silo in the world, or null.
inline MissileSilo* findSilo() {
  qx::ObjectList silos = qx::WorldManager::getInstance().objectsOfType("MissileSilo");
  qx::ObjectListIterator li(&silos);
  return li.isDone() ? nullptr : static_cast<MissileSilo*>(li.currentObject());
}

// Clears the level being played the way a hit does: the target goes, then the level-clear
// screen ends, which starts the next level (or brings the win screen after the last) and tells
// the silo and the views.
inline void clearLevel() {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  world.markForDelete(world.objectsOfType("target"));
  world.update();
  world.markForDelete(new LevelClearScreen);
  world.update();
}

// Level 1, as P on the start screen (this one, or a new one) begins it, then four levels
// cleared: level 5's silo, or null when level 5 did not begin.
inline MissileSilo* startLevel5(GameStart* p_start = nullptr) {
  if (!p_start) p_start = new GameStart;
  p_start->start();
  for (int i = 0; i < 4; i++) clearLevel();
  MissileSilo* p_silo = findSilo();
  return LevelManager::getInstance().getCurrentLevel() == 4 ? p_silo : nullptr;
}

// The player circling the pointer round where missiles start and clicking all the while: the
// missile chases the pointer, below the lower walls and inside the world, and stays in flight
// (were one lost, the next would go at once). One call a frame.
class CirclingPlayer {
 public:
  explicit CirclingPlayer(MissileSilo* p_silo)
      : m_p_silo(p_silo),
        m_x(p_silo->getPosition().getX()),
        m_y(p_silo->getPosition().getY() - 3) {}
  void operator()() {
    m_angle += MISSILE_SPEED / RADIUS;
    qx::Vector pointer(m_x + RADIUS * std::cos(m_angle), m_y + RADIUS * std::sin(m_angle));
    qx::EventMouse moved;
    moved.setMouseAction(qx::MOVED);
    moved.setMousePosition(pointer);
    qx::InputManager::getInstance().onEvent(&moved);
    m_p_silo->fire(pointer);
  }

 private:
  static constexpr float RADIUS = 2.5f;
  MissileSilo* m_p_silo;
  float m_x, m_y;
  float m_angle = 0;
};

// A configuration file of the default window with the staged font and `seed`, in a temporary
// file named after `program`; its path, or "" when it could not be written.
inline std::string writeConfig(const std::string& program, int seed) {
  std::string name = "/tmp/" + program + "-XXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) return "";
  std::string text = std::string("window_horizontal_pixels:1024,\nwindow_vertical_pixels:768,\n") +
                     "window_horizontal_chars:80,\nwindow_vertical_chars:24,\n" +
                     "font_file:" + QX_FONT_FILE + ",\nrandom_seed:" + std::to_string(seed) +
                     ",\nsignals:false,\n";
  bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (!written) {
    unlink(name.c_str());
    return "";
  }
  return name;
}

// Starts the engine with a window on the default configuration and `seed`, the five levels and
// the game's assets, as the frame benchmarks need them. False, with why on standard error
// (after `program`'s name) and whatever started stopped again, when something is missing.
inline bool startHalvorn(const char* program, int seed) {
  setenv("QUORVEX_LOG", "/dev/null", 0);
  const std::string config = writeConfig(program, seed);
  if (config.empty()) {
    std::fprintf(stderr, "%s: cannot write a configuration file in /tmp\n", program);
    return false;
  }
  setenv("QUORVEX_CONFIG", config.c_str(), 1);
  qx::GameManager& game = qx::GameManager::getInstance();
  const int started = game.startUp();
  unlink(config.c_str());
  const char* p_why = nullptr;
  LevelManager& levels = LevelManager::getInstance();
  if (started != 0 || !qx::DisplayManager::getInstance().hasWindow()) {
    p_why = "the engine did not start with a window (is DISPLAY set?)";
  } else if (levels.startUp() != 0) {
    p_why = "the levels could not be built";
  } else {
    loadResources();
    if (!qx::ResourceManager::getInstance().getSprite("winScreen"))
      p_why = "no game sprites found; run from the repository root";
  }
  if (!p_why) return true;
  std::fprintf(stderr, "%s: %s\n", program, p_why);
  if (levels.isStarted()) levels.shutDown();
  game.shutDown();
  return false;
}

// One frame of the loop without input and pacing: the step, the update, the drawing and the
// frame shown. The milliseconds of the step, update and draw (showing is the window's).
inline double playFrame() {
  static int step_count = 0;
  qx::WorldManager& world = qx::WorldManager::getInstance();
  auto start = SteadyClock::now();
  qx::EventStep step(step_count++);
  qx::GameManager::getInstance().onEvent(&step);
  world.update();
  world.draw();
  const double ms = msSince(start);
  qx::DisplayManager::getInstance().presentFrame();
  return ms;
}

}  // namespace qxbench
