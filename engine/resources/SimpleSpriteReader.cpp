// The simple sprite format.
#include "engine/resources/SimpleSpriteReader.h"

#include <cstdlib>
#include <new>

#include "engine/core/LogManager.h"
#include "engine/resources/spriteFiles.h"

namespace qx {

namespace {

// Reads one header line; empty (after logging, with `missing` saying what the line should have
// held) when the file ended.
std::string headerLine(std::istream& file, const char* missing) {
  std::string line = getLine(file, true);
  if (line.empty()) {
    logger().writeLog("RM::loadSimpleSprite(): Error! Unexpected end of file.");
    logger().writeLog("%s", missing);
    return line;
  }
  logger().writeLog(LOG_TRACE_FINE, "\tLine %2d: '%s'", getSpriteLineNumber(), line.c_str());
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

std::unique_ptr<Sprite> SimpleSpriteReader::read(std::istream& file) {
  if (!readHeader(file)) return nullptr;
  std::unique_ptr<Sprite> p_sprite = newSprite();
  if (!p_sprite || !readFrames(file, *p_sprite) || !readFooter(file)) return nullptr;
  return p_sprite;
}

bool SimpleSpriteReader::readHeader(std::istream& file) {
  if (!readFrameCount(file) ||
      !headerNumber(file, "\tMissing width (an integer).", "Width", 1, m_width) ||
      !headerNumber(file, "\tMissing height (an integer).", "Height", 1, m_height) ||
      !headerNumber(file, "\tMissing slowdown (an integer).", "Slowdown", 0, m_slowdown) ||
      !readColor(file))
    return false;
  logSpriteSizes(m_frames, m_width, m_height, m_slowdown);
  logger().writeLog(LOG_DETAIL, "\t       Color: %s", toString(m_color).c_str());
  return true;
}

// The count is quoted as the number it reads as, where the other values quote their line.
bool SimpleSpriteReader::readFrameCount(std::istream& file) {
  std::string line = headerLine(file, "\tMissing frames (an integer).");
  if (line.empty()) return false;
  m_frames = std::atoi(line.c_str());
  if (m_frames > 0) return true;
  logger().writeLog("RM::loadSimpleSprite(): Error line %d! Number of frames is %d.",
                    getSpriteLineNumber(), m_frames);
  return false;
}

// Only the eight lower-case colour words: this format has no "default".
bool SimpleSpriteReader::readColor(std::istream& file) {
  std::string line = headerLine(file, "\tMissing color (a string).");
  if (line.empty()) return false;
  int color = colorFromWord(line);
  if (color < 0) {
    logger().writeLog("RM::loadSimpleSprite(): Error line %d! Unrecognized color '%s'.",
                      getSpriteLineNumber(), line.c_str());
    logger().writeLog("  Valid colors are: black, red, green, yellow,");
    logger().writeLog("                    blue, magenta, cyan or white.");
    return false;
  }
  m_color = static_cast<Color>(color);
  return true;
}

std::unique_ptr<Sprite> SimpleSpriteReader::newSprite() const {
  std::unique_ptr<Sprite> p_sprite(new (std::nothrow) Sprite(m_frames));
  if (!p_sprite) {
    logger().writeLog("RM::loadSimpleSprite(): Error! Unable to create Sprite.");
    return nullptr;
  }
  p_sprite->setWidth(m_width);
  p_sprite->setHeight(m_height);
  p_sprite->setSlowdown(m_slowdown);
  p_sprite->setColor(m_color);
  p_sprite->setTransparency(0);
  return p_sprite;
}

// Counted from 0 so that no counter ever steps past a declared count, however large; the
// messages number frames and rows from 1. A frame's rows are gathered as they are read, so the
// work stays in proportion to the file, not to the sizes it declares.
bool SimpleSpriteReader::readFrames(std::istream& file, Sprite& sprite) const {
  for (int i = 0; i < m_frames; i++) {
    logger().writeLog(LOG_TRACE, "RM::loadSimpleSprite(): Reading frame %d of %d.", i + 1,
                      m_frames);
    std::string rows;
    for (int j = 0; j < m_height; j++) {
      if (!readRow(file, i, j, rows)) return false;
    }
    if (sprite.addFrame(Frame(m_width, m_height, std::move(rows))) != 0) {
      logger().writeLog("RM::loadSimpleSprite(): Error! Cannot add Frame.");
      logger().writeLog("\tFramecount is %d, max is %d.", sprite.getFrameCount() + 1, m_frames);
      return false;
    }
  }
  return true;
}

bool SimpleSpriteReader::readRow(std::istream& file, int frame, int row, std::string& rows) const {
  std::string line = getLine(file, true);
  if (line.empty()) {
    logger().writeLog("RM::loadSimpleSprite(): Error! Unexpected end of file.");
    logger().writeLog("\tReading frame %d of %d, row %d of %d.", frame + 1, m_frames, row + 1,
                      m_height);
    return false;
  }
  int number = getSpriteLineNumber();
  if (line.size() != static_cast<size_t>(m_width)) {
    logger().writeLog("RM::loadSimpleSprite(): Error line %d!", number);
    logger().writeLog("\tLine %2d: '%s'", number, line.c_str());
    logger().writeLog("\tWidth is %d, expected %d.", static_cast<int>(line.size()), m_width);
    return false;
  }
  logger().writeLog(LOG_TRACE_FINE, "\tLine %2d: '%s'", number, line.c_str());
  rows += line;
  return true;
}

// Nothing may follow the last row but its line end. The line after it is counted, so that the
// message quotes the line where the extra data starts.
bool SimpleSpriteReader::readFooter(std::istream& file) const {
  if (file.eof()) return true;
  std::string extra;
  std::getline(file, extra);
  setSpriteLineNumber(getSpriteLineNumber() + 1);
  if (file.eof() && extra.empty()) return true;
  if (!extra.empty() && extra.back() == '\r') extra.pop_back();
  logger().writeLog("RM::loadSimpleSprite(): Error line %d!", getSpriteLineNumber());
  logger().writeLog("\tExtra file data: '%s'", extra.c_str());
  return false;
}

}  // namespace qx
