// The robust sprite format.
#include "engine/resources/RobustSpriteReader.h"

#include <new>

#include "engine/core/LogManager.h"

namespace qx {

namespace {

// The colour a header word names, "default" being white; -1 (after logging) for anything else.
int colorOfWord(const std::string& word) {
  int color = word == "default" ? WHITE : colorFromWord(word);
  if (color < 0) {
    logger().writeLog("RM::loadRobustSprite(): Error! Unrecognized color '%s'.", word.c_str());
    logger().writeLog("  Valid colors are: black, red, green, yellow,");
    logger().writeLog("                    blue, magenta, cyan and white.");
  }
  return color;
}

// Reads a key the header must have into `value`; false (after logging) when it has none.
bool requiredKey(SectionLines& header, const char* key, int& value) {
  value = matchLineInt(header, key);
  if (value != -1) return true;
  logger().writeLog("RM::loadRobustSprite(): Error! Missing '%s' in header.", key);
  return false;
}

// The transparent character a header value names: "' '" stands for the blank, which a value
// cannot otherwise hold; else its first character; 0 (none) when there is no value.
char transparencyOf(const std::string& text) {
  if (text.empty()) {
    logger().writeLog(LOG_DETAIL, "RM::loadRobustSprite(): Note! No '%s' in header.",
                      "transparency");
    return 0;
  }
  if (text == "' '") {
    logger().writeLog(LOG_DETAIL, "RM::loadRobustSprite(): transparency is 'space'");
    return ' ';
  }
  return text[0];
}

void logLeftovers(const SectionLines& lines, const char* section) {
  if (lines.empty()) return;
  logger().writeLog(LOG_PROGRESS, "RM::loadRobustSprite(): Warning! Unused %s lines:", section);
  for (const std::string& line : lines) logger().writeLog(LOG_PROGRESS, "\t'%s'", line.c_str());
}

// True when the frames took the whole body; else logs the lines left, which end just above the
// closing tag (the line just read).
bool bodyUsedUp(const SectionLines& body) {
  if (body.empty()) return true;
  logger().writeLog("RM::loadRobustSprite(): Error! Extra BODY:");
  int first_left = getSpriteLineNumber() - static_cast<int>(body.size());
  for (size_t i = 0; i < body.size(); i++) {
    logger().writeLog("\tLine %d: %s", first_left + static_cast<int>(i), body[i].c_str());
  }
  return false;
}

}  // namespace

std::unique_ptr<Sprite> RobustSpriteReader::read(std::istream& file) {
  if (!readHeader(file)) return nullptr;
  std::unique_ptr<Sprite> p_sprite = readFrames(file);
  if (!p_sprite || !readFooter(file)) return nullptr;
  return p_sprite;
}

// Keys are taken out of the header as they are read, so what is left at the end is unused.
bool RobustSpriteReader::readHeader(std::istream& file) {
  SectionLines header = readData(file, "HEADER");
  if (header.empty()) return false;
  logger().writeLog(LOG_TRACE_FINE,
                    "ResourceManager::loadRobustSprite(): After header, line number: '%d'",
                    getSpriteLineNumber());
  if (!requiredKey(header, "frames", m_frames) || !requiredKey(header, "width", m_width) ||
      !requiredKey(header, "height", m_height))
    return false;
  readOptionalKeys(header);
  logLeftovers(header, "HEADER");
  logHeader();
  m_header_end = getSpriteLineNumber();
  return true;
}

void RobustSpriteReader::readOptionalKeys(SectionLines& header) {
  m_color_word = matchLineStr(header, "color");
  if (m_color_word.empty()) {
    logger().writeLog(LOG_DETAIL, "RM::loadRobustSprite(): Warning! No '%s' in header.", "color");
    m_color_word = "default";
  }
  m_transparency = transparencyOf(matchLineStr(header, "transparency"));
  m_slowdown = matchLineInt(header, "slowdown");
  if (m_slowdown == -1) {
    logger().writeLog(LOG_DETAIL, "RM::loadRobustSprite(): Note! No '%s' in header.", "slowdown");
    m_slowdown = 0;
  }
}

// The colour is logged once it is known to be valid, after the body is read.
void RobustSpriteReader::logHeader() const {
  logSpriteSizes(m_frames, m_width, m_height, m_slowdown);
  if (m_transparency != 0) {
    logger().writeLog(LOG_DETAIL, "\tTransparency: '%c'", m_transparency);
  } else {
    logger().writeLog(LOG_DETAIL, "\tTransparency: (none)");
  }
}

// The whole body is read before any frame is taken from it: a section ends at its closing tag,
// and a body that has none is refused before its frames are looked at.
std::unique_ptr<Sprite> RobustSpriteReader::readFrames(std::istream& file) const {
  SectionLines body = readData(file, "BODY");
  if (body.empty()) return nullptr;
  logger().writeLog(LOG_TRACE_FINE,
                    "ResourceManager::loadRobustSprite(): After reading body: line number is '%d'",
                    getSpriteLineNumber());
  std::unique_ptr<Sprite> p_sprite = newSprite();
  if (!p_sprite || !takeFrames(body, *p_sprite) || !bodyUsedUp(body)) return nullptr;
  return p_sprite;
}

std::unique_ptr<Sprite> RobustSpriteReader::newSprite() const {
  std::unique_ptr<Sprite> p_sprite(new (std::nothrow) Sprite(m_frames));
  if (!p_sprite) {
    logger().writeLog("RM::loadRobustSprite(): Error! Unable to create Sprite.");
    return nullptr;
  }
  p_sprite->setWidth(m_width);
  p_sprite->setHeight(m_height);
  p_sprite->setSlowdown(m_slowdown);
  p_sprite->setTransparency(m_transparency);
  // The colour word is judged only here, after the body: a file whose body is broken too is
  // refused for its body.
  int color = colorOfWord(m_color_word);
  if (color < 0) return nullptr;
  p_sprite->setColor(static_cast<Color>(color));
  logger().writeLog(LOG_DETAIL, "\t       Color: %s", toString(static_cast<Color>(color)).c_str());
  return p_sprite;
}

// Frame k's first row is line m_header_end + 2 + k * (height + 1): the body's opening tag, then
// height rows and an end line for every earlier frame. A frame is only reached when all the
// earlier ones were read whole, so that is also the number of body lines taken so far, which
// (unlike the product, for a height read from the file) cannot overflow.
bool RobustSpriteReader::takeFrames(SectionLines& body, Sprite& sprite) const {
  const size_t body_lines = body.size();
  for (int k = 0; k < m_frames; k++) {
    int taken = static_cast<int>(body_lines - body.size());
    Frame frame = readFrame(body, m_width, m_height, m_header_end + 2 + taken);
    if (frame.getString().empty()) {
      logger().writeLog("RM::loadRobustSprite(): Error! No frame data to add.");
      return false;
    }
    if (sprite.addFrame(std::move(frame)) != 0) {
      logger().writeLog("RM::loadRobustSprite(): Error! Cannot add Frame.");
      logger().writeLog("\tFramecount is %d, max is %d", sprite.getFrameCount() + 1, m_frames);
      return false;
    }
  }
  return true;
}

// The footer must name a version; anything else in it is only warned about.
bool RobustSpriteReader::readFooter(std::istream& file) const {
  SectionLines footer = readData(file, "FOOTER");
  if (footer.empty()) return false;
  if (matchLineStr(footer, "version").empty()) {
    logger().writeLog("RM::loadRobustSprite(): Error! Missing '%s' in FOOTER (line %d).", "version",
                      getSpriteLineNumber());
    return false;
  }
  logLeftovers(footer, "FOOTER");
  return true;
}

}  // namespace qx
