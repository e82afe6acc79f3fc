#include "engine/resources/spriteFiles.h"

#include <cstdlib>

#include "engine/core/LogManager.h"

namespace qx {

namespace {
int g_sprite_line = 0;
const LogManager& logger() {
  return LogManager::getInstance();
}

}  // namespace

int getSpriteLineNumber() {
  return g_sprite_line;
}
void setSpriteLineNumber(int line) {
  g_sprite_line = line;
}

std::string getLine(std::istream& stream, bool count) {
  if (!stream.good()) {
    logger().writeLog("getLine(): Error! Unexpected end of file.");
    return "";
  }
  std::string line;
  std::getline(stream, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (count) g_sprite_line++;
  return line;
}

std::vector<std::string> readData(std::istream& file, std::string name) {
  std::string open_tag = "<" + name + ">";
  std::string close_tag = "</" + name + ">";
  std::string line = getLine(file, true);
  if (line != open_tag) {
    logger().writeLog("readData(): Error line %d! Expected '%s', have '%s'.", g_sprite_line,
                      open_tag.c_str(), line.c_str());
    return {};
  }
  std::vector<std::string> lines;
  line = getLine(file, false);
  while (line != close_tag) {
    if (line.empty()) {
      logger().writeLog("readData(): Error! Stop at line %d, never encountered '%s'.",
                        g_sprite_line, close_tag.c_str());
      return {};
    }
    lines.push_back(line);
    line = getLine(file, true);
  }
  g_sprite_line++;
  return lines;
}

int matchLineInt(std::vector<std::string>& lines, const char* key) {
  std::string value;
  // A value that reads as -1 counts as not found, so the next line of the key draws no warning.
  int result = -1;
  std::string prefix(key);
  for (auto it = lines.begin(); it != lines.end();) {
    if (it->compare(0, prefix.size(), prefix) != 0) {
      ++it;
      continue;
    }
    if (result != -1)
      logger().writeLog(1, "matchLineInt(): Warning! '%s' matches multiple lines.", it->c_str());
    std::string text = it->size() > prefix.size() ? it->substr(prefix.size() + 1) : "";
    result = std::atoi(text.c_str());
    it = lines.erase(it);
  }
  return result;
}

std::string matchLineStr(std::vector<std::string>& lines, const char* key) {
  std::string result;
  std::string prefix(key);
  for (auto it = lines.begin(); it != lines.end();) {
    if (it->compare(0, prefix.size(), prefix) != 0) {
      ++it;
      continue;
    }
    if (!result.empty())
      logger().writeLog(1, "matchLineStr(): Warning! '%s' matches multiple lines.", it->c_str());
    result = it->size() > prefix.size() ? it->substr(prefix.size() + 1) : "";
    it = lines.erase(it);
  }
  return result;
}

Frame readFrame(std::vector<std::string>& lines, int width, int height, int first) {
  std::string frame_string;
  for (int r = 0; r < height; r++) {
    int number = first + r;
    if (lines.empty()) {
      logger().writeLog("\tError! Line %d: No more frame data before 'end'.", number);
      return Frame();
    }
    const std::string& row = lines.front();
    logger().writeLog(20, "\tLine %2d: '%s'", number, row.c_str());
    if (static_cast<int>(row.size()) != width) {
      logger().writeLog("\tError! Line %d: Line length is %d (frame width is %d).", number,
                        static_cast<int>(row.size()), width);
      logger().writeLog("\tLine %d: '%s'", number, row.c_str());
      return Frame();
    }
    frame_string += row;
    lines.erase(lines.begin());
  }
  int end_line = first + height;
  if (lines.empty()) {
    logger().writeLog("\tError! Line %d: No more frame data before 'end'.", end_line);
    return Frame();
  }
  if (lines.front() != "end") {
    logger().writeLog("\tError! Line %d: Expected '%s'.", end_line, "end");
    logger().writeLog("\tLine %d: '%s'", end_line, lines.front().c_str());
    return Frame();
  }
  lines.erase(lines.begin());
  return Frame(width, height, frame_string);
}

}  // namespace qx
