// What the record fuzz targets share: an engine with its log (to nowhere, every line still
// formatted up to `log_level`), an 80 x 24 world and a sprite labelled "ship" loaded.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/core/LogManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/WorldManager.h"

namespace qxfuzz {

// A target whose world did not start would fuzz nothing: it stops at once, saying why.
inline void mustHold(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

inline void startWorldWithShip(int log_level) {
  setenv("QUORVEX_LOG", "/dev/null", 1);
  qx::LogManager& log = qx::LogManager::getInstance();
  mustHold(log.startUp() == 0, "the log did not start");
  log.setLogLevel(log_level);
  qx::WorldManager& world = qx::WorldManager::getInstance();
  mustHold(world.startUp() == 0, "the world did not start");
  world.setBoundary(qx::Box(qx::Vector(0, 0), 80, 24));
  world.setView(qx::Box(qx::Vector(0, 0), 80, 24));
  qx::ResourceManager& resources = qx::ResourceManager::getInstance();
  mustHold(resources.startUp() == 0, "the resource manager did not start");
  std::ofstream("fuzz-ship.txt") << "2\n3\n2\n2\nred\nabc\ndef\nABC\nDEF\n";
  mustHold(resources.loadSprite("fuzz-ship.txt", "ship") == 0, "the ship sprite did not load");
}

}  // namespace qxfuzz
