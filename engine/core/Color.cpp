/*
 * Converts colours to byte triples and to names, and lower-case words to colours, by looking them
 * up in two small tables. The enum's value is the index in both, so the tables and the enum must
 * keep the same order.
 */
#include "engine/core/Color.h"

#include "engine/core/LogManager.h"

namespace qx {

namespace {
struct Rgb {
  unsigned char r, g, b;
  const char* name;
};
const Rgb NAMED[] = {
    {0, 0, 0, "Black"},  {255, 0, 0, "Red"},       {0, 255, 0, "Green"},  {255, 255, 0, "Yellow"},
    {0, 0, 255, "Blue"}, {255, 0, 255, "Magenta"}, {0, 255, 255, "Cyan"}, {255, 255, 255, "White"},
};
// Guards the lookups in NAMED: CUSTOM and numbers outside the enum fail here, before they could
// index past the table.
bool isNamed(Color color) {
  return color >= BLACK && color <= WHITE;
}
}  // namespace

void colorToRGB(Color color, unsigned char& r, unsigned char& g, unsigned char& b) {
  if (color == CUSTOM) return;
  if (!isNamed(color)) {
    LogManager::getInstance().writeLog(LOG_DETAIL, "colorToRGB(): Color %d not supported.",
                                       static_cast<int>(color));
    return;
  }
  r = NAMED[color].r;
  g = NAMED[color].g;
  b = NAMED[color].b;
}

int colorFromWord(const std::string& word) {
  static const char* const WORDS[] = {"black", "red",     "green", "yellow",
                                      "blue",  "magenta", "cyan",  "white"};
  // Compares exactly, so "Red" gives -1 while "red" gives 1.
  for (int c = BLACK; c <= WHITE; c++) {
    if (word == WORDS[c]) return c;
  }
  return -1;
}

std::string toString(Color color) {
  return isNamed(color) ? NAMED[color].name : "Unknown color";
}

}  // namespace qx
