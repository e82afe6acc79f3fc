// Shared by the sprite fuzz targets: the input is written to a file in the working directory,
// read by ResourceManager::loadSprite as a game reads a sprite, and whatever was loaded is let
// go again before the next input. The log goes to /dev/null at the highest verbosity, so every
// line a load writes (the frames of a loaded sprite included) is still formatted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/LogManager.h"
#include "engine/resources/ResourceManager.h"

inline int loadSpriteInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    setenv("QUORVEX_LOG", "/dev/null", 1);
    qx::LogManager& log = qx::LogManager::getInstance();
    if (log.startUp() != 0) return false;
    log.setLogLevel(qx::LOG_TRACE_FINE);
    return qx::ResourceManager::getInstance().startUp() == 0;
  }();
  if (!ready) std::abort();  // nothing could be fuzzed
  // Overwritten in place and cut to size rather than truncated to nothing first: freeing the
  // file's blocks on every input makes some file systems wait for the disk.
  int fd = open("fuzz-sprite.txt", O_WRONLY | O_CREAT, 0644);
  if (fd < 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size) ||
      ftruncate(fd, static_cast<off_t>(size)) != 0)
    std::abort();
  close(fd);
  qx::ResourceManager& rm = qx::ResourceManager::getInstance();
  if (rm.loadSprite("fuzz-sprite.txt", "fuzz") == 0) {
    qx::Sprite* p_sprite = rm.getSprite("fuzz");
    // A loaded sprite holds what it says: every frame is width by height characters.
    for (int i = 0; i < p_sprite->getFrameCount(); i++) {
      qx::Frame frame = p_sprite->getFrame(i);
      if (frame.getString().size() != static_cast<std::size_t>(p_sprite->getWidth()) *
                                          static_cast<std::size_t>(p_sprite->getHeight()))
        std::abort();
    }
  }
  rm.shutDown();
  return 0;
}
