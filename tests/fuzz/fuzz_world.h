// What the record fuzz targets share: an engine with its log (to nowhere, every line still
// formatted up to `log_level`), an 80 x 24 world and a sprite labelled "ship" loaded.
#pragma once

#include <cstdlib>
#include <fstream>

#include "engine/core/LogManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/WorldManager.h"

namespace qxfuzz {

inline void startWorldWithShip(int log_level) {
  setenv("QUORVEX_LOG", "/dev/null", 1);
  qx::LogManager& log = qx::LogManager::getInstance();
  log.startUp();
  log.setLogLevel(log_level);
  qx::WorldManager& world = qx::WorldManager::getInstance();
  world.startUp();
  world.setBoundary(qx::Box(qx::Vector(0, 0), 80, 24));
  world.setView(qx::Box(qx::Vector(0, 0), 80, 24));
  qx::ResourceManager& resources = qx::ResourceManager::getInstance();
  resources.startUp();
  std::ofstream("fuzz-ship.txt") << "2\n3\n2\n2\nred\nabc\ndef\nABC\nDEF\n";
  resources.loadSprite("fuzz-ship.txt", "ship");
}

}  // namespace qxfuzz
