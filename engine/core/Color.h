// The engine's eight named colours, CUSTOM for a caller's own red-green-blue triple, and their
// conversions to bytes and to names. The display turns them into the window's colours
// (engine/display/Color.h).
#pragma once

#include <cstdint>
#include <string>

namespace qx {

enum Color : std::int32_t {
  BLACK = 0,
  RED,
  GREEN,
  YELLOW,
  BLUE,
  MAGENTA,
  CYAN,
  WHITE,
  CUSTOM,  // the caller keeps its own triple
};

// Sets r, g, b for the eight named colours; leaves them alone for CUSTOM (the caller's triple
// is already there) and for unknown values (logged at level 5).
void colorToRGB(Color color, unsigned char& r, unsigned char& g, unsigned char& b);

// The colour a lower-case word names ("black" ... "white", exactly), or -1.
int colorFromWord(const std::string& word);

// "Black" ... "White"; "Unknown color" for anything else.
std::string toString(Color color);

}  // namespace qx
