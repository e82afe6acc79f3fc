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

// Reads a numeric header line into `value`; false (after logging why, naming the value) when it
// is missing or below `least`.
bool headerNumber(std::istream& file, const char* missing, const char* name, int least,
                  int& value) {
  std::string line = headerLine(file, missing);
  if (line.empty()) return false;
  value = std::atoi(line.c_str());
  if (value >= least) return true;
  logger().writeLog("RM::loadSimpleSprite(): Error line %d! %s is '%s'.", getSpriteLineNumber(),
                    name, line.c_str());
  return false;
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
  int width = 0, height = 0, slowdown = 0;
  if (!headerNumber(file, "\tMissing width (an integer).", "Width", 1, width)) return nullptr;
  if (!headerNumber(file, "\tMissing height (an integer).", "Height", 1, height)) return nullptr;
  if (!headerNumber(file, "\tMissing slowdown (an integer).", "Slowdown", 0, slowdown))
    return nullptr;
  line = headerLine(file, "\tMissing color (a string).");
  if (line.empty()) return nullptr;
  int color = colorFromWord(line);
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

  // Counted from 0 so that no counter ever steps past a declared count, however large; the
  // messages number frames and rows from 1.
  for (int i = 0; i < frames; i++) {
    logger().writeLog(15, "RM::loadSimpleSprite(): Reading frame %d of %d.", i + 1, frames);
    std::string frame_string;
    for (int j = 0; j < height; j++) {
      std::string row = getLine(file, true);
      if (row.empty()) {
        logger().writeLog("RM::loadSimpleSprite(): Error! Unexpected end of file.");
        logger().writeLog("\tReading frame %d of %d, row %d of %d.", i + 1, frames, j + 1, height);
        return nullptr;
      }
      int number = getSpriteLineNumber();
      if (row.size() != static_cast<size_t>(width)) {
        logger().writeLog("RM::loadSimpleSprite(): Error line %d!", number);
        logger().writeLog("\tLine %2d: '%s'", number, row.c_str());
        logger().writeLog("\tWidth is %d, expected %d.", static_cast<int>(row.size()), width);
        return nullptr;
      }
      logger().writeLog(20, "\tLine %2d: '%s'", number, row.c_str());
      frame_string += row;
    }
    if (p_sprite->addFrame(Frame(width, height, std::move(frame_string))) != 0) {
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
