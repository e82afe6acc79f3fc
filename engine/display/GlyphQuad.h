// Where a character's glyph lands relative to its text position, and where it lies in the
// font page: the one placement both ways of drawing characters (in batches into the window,
// or composed on the CPU) share.
#pragma once

#include <SFML/Graphics/Font.hpp>

namespace qx {

struct GlyphQuad {
  bool known = false;
  bool blank = true;  // white space draws no glyph
  float left, top, right, bottom;
  float u1, v1, u2, v2;
};

// The bold glyph of `ch` at `character_size`: its quad hangs from a baseline one character
// size below the text position, padded by a pixel on every side as SFML pads it in the page.
GlyphQuad placeGlyph(const sf::Font& font, char ch, unsigned int character_size);

}  // namespace qx
