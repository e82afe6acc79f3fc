// Collects a frame's characters, each a background rectangle and a glyph, as triangles in
// one vertex array, and draws them with one call. The result is the picture that drawing
// every rectangle and every character separately gives (same places, same order, later
// characters over earlier ones) at a fraction of the cost. Rectangles are textured from the
// opaque white square that every SFML font page keeps at its top-left corner, so rectangles
// and glyphs share the font's texture and one draw call.
//
// Filling is what costs most on a software renderer, and most of a background rectangle
// repaints pixels that already have its colour. While everything drawn since the window was
// cleared is the clear colour, backgrounds of that colour and unturned glyphs, a rectangle
// only needs painting where earlier glyphs reach into it: there the batch paints the overlap,
// and elsewhere nothing would change. Anything else (another background colour, a turned
// character, drawing by other means) ends that shortcut until the next clear.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <array>
#include <vector>

#include "engine/display/GlyphQuad.h"

namespace qx {

class CharacterBatch {
 public:
  CharacterBatch();

  // The font, character size (bold glyphs), cell size and window size every later character
  // uses.
  void setup(const sf::Font* p_font, unsigned int character_size, float cell_width,
             float cell_height, int columns, int rows);

  // The window has just been cleared to `colour`.
  void cleared(sf::Color colour);
  // Something else has drawn into the window: its pixels are no longer known.
  void taint() { m_known = false; }

  // Queues one character whose text position is `pixel`: its cell-sized background rectangle
  // one tenth of a cell left and one fifth of a cell below, then its glyph, both turned by
  // `angle` degrees about their own positions.
  void add(sf::Vector2f pixel, char ch, sf::Color color, sf::Color background, float angle);

  // Queues a filled convex polygon given by its corners in window pixels; `centre` is the
  // centre of its bounds.
  void addPolygon(sf::Vector2f centre, const sf::Vector2f* p_corners, int count, sf::Color colour);

  // Draws what is queued and empties the queue.
  void flush(sf::RenderTarget& target);
  bool isEmpty() const { return m_vertices.getVertexCount() == 0; }

 private:
  // An axis-aligned rectangle in window pixels.
  struct Area {
    float left, top, right, bottom;
  };

  const GlyphQuad& glyph(char ch);
  // Paints the parts of `background` that glyphs drawn earlier in this frame reach into.
  void paintOverlaps(const Area& background, sf::Color colour);
  void remember(const Area& glyph_area);
  int bucketColumn(float x) const;
  int bucketRow(float y) const;
  void addQuad(const sf::Transform& transform, float left, float top, float right, float bottom,
               sf::Color color, float u1, float v1, float u2, float v2);

  const sf::Font* m_p_font;
  unsigned int m_character_size;
  float m_cell_width;
  float m_cell_height;
  std::array<GlyphQuad, 256> m_glyphs;
  sf::VertexArray m_vertices;

  // What the window holds since its last clear, while it is known (see above).
  bool m_known;
  sf::Color m_clear_colour;
  int m_columns;
  int m_rows;
  std::vector<Area> m_glyph_areas;          // glyphs drawn since the clear, in order
  std::vector<std::vector<int>> m_buckets;  // per cell: the glyph areas reaching into it
  std::vector<int> m_visited;               // per glyph area: the last background that met it
  int m_background_count;
};

}  // namespace qx
