#include "engine/resources/spriteFiles.h"

#include <cstdlib>

#include "engine/core/LogManager.h"

namespace qx {

namespace {
int g_sprite_line = 0;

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

void logSpriteSizes(int frames, int width, int height, int slowdown) {
  logger().writeLog(LOG_DETAIL, "\t      Frames: %d", frames);
  logger().writeLog(LOG_DETAIL, "\t       Width: %d", width);
  logger().writeLog(LOG_DETAIL, "\t      Height: %d", height);
  logger().writeLog(LOG_DETAIL, "\t    Slowdown: %d", slowdown);
}

SectionLines readData(std::istream& file, std::string name) {
  std::string open_tag = "<" + name + ">";
  std::string close_tag = "</" + name + ">";
  std::string line = getLine(file, true);
  if (line != open_tag) {
    logger().writeLog("readData(): Error line %d! Expected '%s', have '%s'.", g_sprite_line,
                      open_tag.c_str(), line.c_str());
    return {};
  }
  SectionLines lines;
  line = getLine(file, false);
  while (line != close_tag) {
    if (line.empty()) {
      logger().writeLog("readData(): Error! Stop at line %d, never encountered '%s'.",
                        g_sprite_line, close_tag.c_str());
      return {};
    }
    lines.push_back(std::move(line));
    line = getLine(file, true);
  }
  g_sprite_line++;
  return lines;
}

namespace {

// Hands every line that starts with `key` to `take`, front to back, and removes those lines,
// keeping the others in order: one pass, however many lines match.
template <typename Take>
void takeKeyLines(SectionLines& lines, const std::string& key, Take take) {
  auto kept = lines.begin();
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (it->compare(0, key.size(), key) == 0) {
      take(*it);
    } else {
      if (kept != it) *kept = std::move(*it);
      ++kept;
    }
  }
  lines.erase(kept, lines.end());
}

// A key line's value: what follows the key and one separator character.
std::string valueOf(const std::string& line, const std::string& key) {
  return line.size() > key.size() ? line.substr(key.size() + 1) : "";
}

}  // namespace

int matchLineInt(SectionLines& lines, const char* key) {
  // A value that reads as -1 counts as not found, so the next line of the key draws no warning.
  int result = -1;
  std::string prefix(key);
  takeKeyLines(lines, prefix, [&](const std::string& line) {
    if (result != -1)
      logger().writeLog(LOG_PROGRESS, "matchLineInt(): Warning! '%s' matches multiple lines.",
                        line.c_str());
    result = std::atoi(valueOf(line, prefix).c_str());
  });
  return result;
}

std::string matchLineStr(SectionLines& lines, const char* key) {
  std::string result;
  std::string prefix(key);
  takeKeyLines(lines, prefix, [&](const std::string& line) {
    if (!result.empty())
      logger().writeLog(LOG_PROGRESS, "matchLineStr(): Warning! '%s' matches multiple lines.",
                        line.c_str());
    result = valueOf(line, prefix);
  });
  return result;
}

Frame readFrame(SectionLines& lines, int width, int height, int first) {
  std::string frame_string;
  // The sums below stay within the file's own line count: a row's number is formed only once
  // the rows above it were taken, and the end line's only once all height rows were.
  for (int r = 0; r < height; r++) {
    int number = first + r;
    if (lines.empty()) {
      logger().writeLog("\tError! Line %d: No more frame data before 'end'.", number);
      return Frame();
    }
    const std::string& row = lines.front();
    logger().writeLog(LOG_TRACE_FINE, "\tLine %2d: '%s'", number, row.c_str());
    if (width < 0 || row.size() != static_cast<size_t>(width)) {
      logger().writeLog("\tError! Line %d: Line length is %d (frame width is %d).", number,
                        static_cast<int>(row.size()), width);
      logger().writeLog("\tLine %d: '%s'", number, row.c_str());
      return Frame();
    }
    frame_string += row;
    lines.pop_front();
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
  lines.pop_front();
  return Frame(width, height, std::move(frame_string));
}

}  // namespace qx
