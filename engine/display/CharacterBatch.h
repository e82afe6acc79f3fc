// Collects a frame's characters, each a background rectangle and a glyph, as triangles in
// one vertex array, and draws them with one call. The result is the picture that drawing
// every rectangle and every character separately gives (same places, same order, later
// characters over earlier ones) at a fraction of the cost. Rectangles are textured from the
// opaque white square that every SFML font page keeps at its top-left corner, so rectangles
// and glyphs share the font's texture and one draw call.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <array>

namespace qx {

class CharacterBatch {
 public:
  CharacterBatch();

  // The font, character size (bold glyphs) and cell size every later character uses.
  void setup(const sf::Font* p_font, unsigned int character_size, float cell_width, float cell_height);

  // Queues one character whose text position is `pixel`: its cell-sized background rectangle
  // one tenth of a cell left and one fifth of a cell below, then its glyph, both turned by
  // `angle` degrees about their own positions.
  void add(sf::Vector2f pixel, char ch, sf::Color color, sf::Color background, float angle);

  // Draws what is queued and empties the queue.
  void flush(sf::RenderTarget& target);
  bool isEmpty() const { return m_vertices.getVertexCount() == 0; }

 private:
  // A glyph's quad relative to the text position, and its place in the font texture.
  struct GlyphQuad {
    bool known = false;
    bool blank = true;  // white space draws no glyph
    float left, top, right, bottom;
    float u1, v1, u2, v2;
  };
  const GlyphQuad& glyph(char ch);
  void addQuad(const sf::Transform& transform, float left, float top, float right, float bottom, sf::Color color,
               float u1, float v1, float u2, float v2);

  const sf::Font* m_p_font;
  unsigned int m_character_size;
  float m_cell_width;
  float m_cell_height;
  std::array<GlyphQuad, 256> m_glyphs;
  sf::VertexArray m_vertices;
};

}  // namespace qx
