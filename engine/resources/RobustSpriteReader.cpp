// The robust sprite format: a header of named keys, a body of frames each closed by "end", and
// a footer with a version, each section between its own tags.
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

// The colour a word names, "default" being white; -1 for anything else.
int colorOfWord(const std::string& word) {
  return word == "default" ? WHITE : colorFromWord(word);
}

void logLeftovers(const SectionLines& lines, const char* section) {
  if (lines.empty()) return;
  logger().writeLog(1, "RM::loadRobustSprite(): Warning! Unused %s lines:", section);
  for (const std::string& line : lines) logger().writeLog(1, "\t'%s'", line.c_str());
}

}  // namespace

Sprite* ResourceManager::loadRobustSprite(std::istream& file) {
  if (!started(true)) return nullptr;

  SectionLines header = readData(file, "HEADER");
  if (header.empty()) return nullptr;
  logger().writeLog(20, "ResourceManager::loadRobustSprite(): After header, line number: '%d'",
                    getSpriteLineNumber());

  int frames = matchLineInt(header, "frames");
  if (frames == -1) {
    logger().writeLog("RM::loadRobustSprite(): Error! Missing '%s' in header.", "frames");
    return nullptr;
  }
  int width = matchLineInt(header, "width");
  if (width == -1) {
    logger().writeLog("RM::loadRobustSprite(): Error! Missing '%s' in header.", "width");
    return nullptr;
  }
  int height = matchLineInt(header, "height");
  if (height == -1) {
    logger().writeLog("RM::loadRobustSprite(): Error! Missing '%s' in header.", "height");
    return nullptr;
  }
  std::string color_word = matchLineStr(header, "color");
  if (color_word.empty()) {
    logger().writeLog(5, "RM::loadRobustSprite(): Warning! No '%s' in header.", "color");
    color_word = "default";
  }
  char transparency = 0;
  std::string transparency_text = matchLineStr(header, "transparency");
  if (transparency_text.empty()) {
    logger().writeLog(5, "RM::loadRobustSprite(): Note! No '%s' in header.", "transparency");
  } else if (transparency_text == "' '") {
    logger().writeLog(5, "RM::loadRobustSprite(): transparency is 'space'");
    transparency = ' ';
  } else {
    transparency = transparency_text[0];
  }
  int slowdown = matchLineInt(header, "slowdown");
  if (slowdown == -1) {
    logger().writeLog(5, "RM::loadRobustSprite(): Note! No '%s' in header.", "slowdown");
    slowdown = 0;
  }
  logLeftovers(header, "HEADER");

  logger().writeLog(5, "\t      Frames: %d", frames);
  logger().writeLog(5, "\t       Width: %d", width);
  logger().writeLog(5, "\t      Height: %d", height);
  logger().writeLog(5, "\t    Slowdown: %d", slowdown);
  if (transparency != 0) {
    logger().writeLog(5, "\tTransparency: '%c'", transparency);
  } else {
    logger().writeLog(5, "\tTransparency: (none)");
  }

  int header_end = getSpriteLineNumber();
  SectionLines body = readData(file, "BODY");
  if (body.empty()) return nullptr;
  logger().writeLog(20,
                    "ResourceManager::loadRobustSprite(): After reading body: line number is '%d'",
                    getSpriteLineNumber());

  std::unique_ptr<Sprite> p_sprite(new (std::nothrow) Sprite(frames));
  if (!p_sprite) {
    logger().writeLog("RM::loadRobustSprite(): Error! Unable to create Sprite.");
    return nullptr;
  }
  p_sprite->setWidth(width);
  p_sprite->setHeight(height);
  p_sprite->setSlowdown(slowdown);
  p_sprite->setTransparency(transparency);

  int color = colorOfWord(color_word);
  if (color < 0) {
    logger().writeLog("RM::loadRobustSprite(): Error! Unrecognized color '%s'.",
                      color_word.c_str());
    logger().writeLog("  Valid colors are: black, red, green, yellow,");
    logger().writeLog("                    blue, magenta, cyan and white.");
    return nullptr;
  }
  p_sprite->setColor(static_cast<Color>(color));
  logger().writeLog(5, "\t       Color: %s", toString(static_cast<Color>(color)).c_str());

  // Frame k's first row is line header_end + 2 + k * (height + 1): the body's opening tag, then
  // height rows and an end line for every earlier frame. A frame is only reached when all the
  // earlier ones were read whole, so that is also the number of body lines taken so far, which
  // (unlike the product, for a height read from the file) cannot overflow.
  const size_t body_lines = body.size();
  for (int k = 0; k < frames; k++) {
    int taken = static_cast<int>(body_lines - body.size());
    Frame frame = readFrame(body, width, height, header_end + 2 + taken);
    if (frame.getString().empty()) {
      logger().writeLog("RM::loadRobustSprite(): Error! No frame data to add.");
      return nullptr;
    }
    if (p_sprite->addFrame(std::move(frame)) != 0) {
      logger().writeLog("RM::loadRobustSprite(): Error! Cannot add Frame.");
      logger().writeLog("\tFramecount is %d, max is %d", p_sprite->getFrameCount() + 1, frames);
      return nullptr;
    }
  }
  if (!body.empty()) {
    logger().writeLog("RM::loadRobustSprite(): Error! Extra BODY:");
    int first_left = getSpriteLineNumber() - static_cast<int>(body.size());
    for (size_t i = 0; i < body.size(); i++) {
      logger().writeLog("\tLine %d: %s", first_left + static_cast<int>(i), body[i].c_str());
    }
    return nullptr;
  }

  SectionLines footer = readData(file, "FOOTER");
  if (footer.empty()) return nullptr;
  if (matchLineStr(footer, "version").empty()) {
    logger().writeLog("RM::loadRobustSprite(): Error! Missing '%s' in FOOTER (line %d).", "version",
                      getSpriteLineNumber());
    return nullptr;
  }
  logLeftovers(footer, "FOOTER");
  return p_sprite.release();
}

}  // namespace qx
