// What the benchmarks of Halvorn's frames share: their configuration, and getting to a level as
// the game does.
#pragma once

#include <unistd.h>

#include <string>

#include "engine/Quorvex.h"
#include "game/LevelClearScreen.h"
#include "game/MissileSilo.h"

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

}  // namespace qxbench
