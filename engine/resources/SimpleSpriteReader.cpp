// The simple sprite format: five lines of bare values (frames, width, height, slowdown, colour)
// and then every frame's rows, with nothing between frames and nothing after the last row.
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/core/LogManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/spriteFiles.h"

namespace qx {

namespace {

const LogManager& logger() {
  return LogManager::getInstance();
}

const char* const COLOR_WORDS[] = {"black", "red",     "green", "yellow",
                                   "blue",  "magenta", "cyan",  "white"};

// Reads one header line; empty (after logging) when the file ended.
std::string headerLine(std::istream& file, const char* missing) {
  std::string line = getLine(file, true);
  if (line.empty()) {
    logger().writeLog("RM::loadSimpleSprite(): Error! Unexpected end of file.");
    logger().writeLog("%s", missing);
    return line;
  }
  logger().writeLog(20, "\tLine %2d: '%s'", getSpriteLineNumber(), line.c_str());
  return line;
}

}  // namespace

Sprite* ResourceManager::loadSimpleSprite(std::istream& file) {
  if (!started(true)) return nullptr;

  std::string line = headerLine(file, "\tMissing frames (an integer).");
  if (line.empty()) return nullptr;
  int frames = std::atoi(line.c_str());
  if (frames <= 0) {
    logger().writeLog("RM::loadSimpleSprite(): Error line %d! Number of frames is %d.",
                      getSpriteLineNumber(), frames);
    return nullptr;
  }
  line = headerLine(file, "\tMissing width (an integer).");
  if (line.empty()) return nullptr;
  int width = std::atoi(line.c_str());
  if (width <= 0) {
    logger().writeLog("RM::loadSimpleSprite(): Error line %d! Width is '%s'.",
                      getSpriteLineNumber(), line.c_str());
    return nullptr;
  }
  line = headerLine(file, "\tMissing height (an integer).");
  if (line.empty()) return nullptr;
  int height = std::atoi(line.c_str());
  if (height <= 0) {
    logger().writeLog("RM::loadSimpleSprite(): Error line %d! Height is '%s'.",
                      getSpriteLineNumber(), line.c_str());
    return nullptr;
  }
  line = headerLine(file, "\tMissing slowdown (an integer).");
  if (line.empty()) return nullptr;
  int slowdown = std::atoi(line.c_str());
  if (slowdown < 0) {
    logger().writeLog("RM::loadSimpleSprite(): Error line %d! Slowdown is '%s'.",
                      getSpriteLineNumber(), line.c_str());
    return nullptr;
  }
  line = headerLine(file, "\tMissing color (a string).");
  if (line.empty()) return nullptr;
  int color = -1;
  for (int c = 0; c < 8; c++) {
    if (line == COLOR_WORDS[c]) color = c;
  }
  if (color < 0) {
    logger().writeLog("RM::loadSimpleSprite(): Error line %d! Unrecognized color '%s'.",
                      getSpriteLineNumber(), line.c_str());
    logger().writeLog("  Valid colors are: black, red, green, yellow,");
    logger().writeLog("                    blue, magenta, cyan or white.");
    return nullptr;
  }

  logger().writeLog(5, "\t      Frames: %d", frames);
  logger().writeLog(5, "\t       Width: %d", width);
  logger().writeLog(5, "\t      Height: %d", height);
  logger().writeLog(5, "\t    Slowdown: %d", slowdown);
  logger().writeLog(5, "\t       Color: %s", toString(static_cast<Color>(color)).c_str());

  std::unique_ptr<Sprite> p_sprite(new (std::nothrow) Sprite(frames));
  if (!p_sprite) {
    logger().writeLog("RM::loadSimpleSprite(): Error! Unable to create Sprite.");
    return nullptr;
  }
  p_sprite->setWidth(width);
  p_sprite->setHeight(height);
  p_sprite->setSlowdown(slowdown);
  p_sprite->setColor(static_cast<Color>(color));
  p_sprite->setTransparency(0);

  for (int i = 1; i <= frames; i++) {
    logger().writeLog(15, "RM::loadSimpleSprite(): Reading frame %d of %d.", i, frames);
    std::string frame_string;
    for (int j = 1; j <= height; j++) {
      std::string row = getLine(file, true);
      if (row.empty()) {
        logger().writeLog("RM::loadSimpleSprite(): Error! Unexpected end of file.");
        logger().writeLog("\tReading frame %d of %d, row %d of %d.", i, frames, j, height);
        return nullptr;
      }
      int number = getSpriteLineNumber();
      if (static_cast<int>(row.size()) != width) {
        logger().writeLog("RM::loadSimpleSprite(): Error line %d!", number);
        logger().writeLog("\tLine %2d: '%s'", number, row.c_str());
        logger().writeLog("\tWidth is %d, expected %d.", static_cast<int>(row.size()), width);
        return nullptr;
      }
      logger().writeLog(20, "\tLine %2d: '%s'", number, row.c_str());
      frame_string += row;
    }
    if (p_sprite->addFrame(Frame(width, height, frame_string)) != 0) {
      logger().writeLog("RM::loadSimpleSprite(): Error! Cannot add Frame.");
      logger().writeLog("\tFramecount is %d, max is %d.", p_sprite->getFrameCount() + 1, frames);
      return nullptr;
    }
  }

  // Nothing may follow the last row but its line end.
  if (!file.eof()) {
    std::string extra;
    std::getline(file, extra);
    setSpriteLineNumber(getSpriteLineNumber() + 1);
    if (!(file.eof() && extra.empty())) {
      if (!extra.empty() && extra.back() == '\r') extra.pop_back();
      logger().writeLog("RM::loadSimpleSprite(): Error line %d!", getSpriteLineNumber());
      logger().writeLog("\tExtra file data: '%s'", extra.c_str());
      return nullptr;
    }
  }
  return p_sprite.release();
}

}  // namespace qx
