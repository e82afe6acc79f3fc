#include "engine/display/GlyphQuad.h"

namespace qx {

namespace {
// SFML pads each glyph's quad and texture rectangle by one pixel on every side.
const float GLYPH_PADDING = 1.0f;
}  // namespace

GlyphQuad placeGlyph(const sf::Font& font, char ch, unsigned int character_size) {
  GlyphQuad q;
  q.known = true;
  q.blank = ch == ' ' || ch == '\t' || ch == '\n';
  if (q.blank) return q;
  // Characters are code points 0-255, as a std::string's bytes read as Latin-1.
  const sf::Glyph& g = font.getGlyph(static_cast<unsigned char>(ch), character_size, true);
  float baseline = static_cast<float>(character_size);
  q.left = g.bounds.left - GLYPH_PADDING;
  q.top = baseline + (g.bounds.top - GLYPH_PADDING);
  q.right = g.bounds.left + g.bounds.width + GLYPH_PADDING;
  q.bottom = baseline + (g.bounds.top + g.bounds.height + GLYPH_PADDING);
  q.u1 = static_cast<float>(g.textureRect.left) - GLYPH_PADDING;
  q.v1 = static_cast<float>(g.textureRect.top) - GLYPH_PADDING;
  q.u2 = static_cast<float>(g.textureRect.left + g.textureRect.width) + GLYPH_PADDING;
  q.v2 = static_cast<float>(g.textureRect.top + g.textureRect.height) + GLYPH_PADDING;
  return q;
}

}  // namespace qx
