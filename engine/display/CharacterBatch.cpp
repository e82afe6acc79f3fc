/*
 * Collects characters and polygons as triangles in one vertex array, which flush() draws in one
 * call with the font's texture. setup() comes first, then cleared() whenever the target has been
 * cleared, then add() and addPolygon() in painting order. While m_known holds, everything outside
 * the recorded areas still has the clear colour, so a background is painted only where it meets an
 * earlier glyph or polygon. The buckets, one per cell, keep that search short. Once m_known is
 * lost, backgrounds are painted in full until the next cleared().
 */
#include "engine/display/CharacterBatch.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Transform.hpp>

#include <algorithm>
#include <cmath>

namespace qx {

namespace {
// The centre of the font page's opaque white square, in texture pixels.
const float WHITE_U = 1.0f;
const float WHITE_V = 1.0f;
}  // namespace

CharacterBatch::CharacterBatch()
    : m_p_font(nullptr),
      m_character_size(0),
      m_cell_width(0),
      m_cell_height(0),
      m_vertices(sf::Triangles),
      m_known(false),
      m_columns(0),
      m_rows(0),
      m_background_count(0) {}

void CharacterBatch::setup(const sf::Font* p_font, unsigned int character_size, float cell_width,
                           float cell_height, int columns, int rows) {
  m_p_font = p_font;
  m_character_size = character_size;
  m_cell_width = cell_width;
  m_cell_height = cell_height;
  // The cached quads belong to the previous font and size, so they are dropped and placed again on
  // first use.
  m_glyphs.fill(GlyphQuad());
  m_vertices.clear();
  m_known = false;  // a new window holds nothing known until it is first cleared
  m_columns = columns > 0 ? columns : 0;
  m_rows = rows > 0 ? rows : 0;
  m_buckets.assign(static_cast<size_t>(m_columns) * m_rows, std::vector<int>());
  m_glyph_areas.clear();
  m_visited.clear();
}

void CharacterBatch::cleared(sf::Color colour) {
  // An empty grid has no buckets, and the clamps in bucketColumn() and bucketRow() need an upper
  // bound of at least 0, so such a batch keeps painting in full.
  m_known = m_columns > 0 && m_rows > 0;
  m_clear_colour = colour;
  for (std::vector<int>& bucket : m_buckets) bucket.clear();
  m_glyph_areas.clear();
  m_visited.clear();
  m_background_count = 0;
}

int CharacterBatch::bucketColumn(float x) const {
  int column = static_cast<int>(std::floor(x / m_cell_width));
  // Areas beyond the window fall into the edge buckets: with 80 columns of width 10, x = 805 gives
  // 80 and is clamped to 79. Recording and searching clamp alike, so they still find each other.
  return std::clamp(column, 0, m_columns - 1);
}

int CharacterBatch::bucketRow(float y) const {
  int row = static_cast<int>(std::floor(y / m_cell_height));
  return std::clamp(row, 0, m_rows - 1);
}

void CharacterBatch::remember(const Area& area) {
  // Without a clear the record would only grow; past a few screenfuls, paint in full again.
  if (m_glyph_areas.size() >= static_cast<size_t>(4 * m_columns * m_rows)) {
    // This area goes unrecorded and overlap painting would miss it, so m_known has to go as well.
    // With 80 by 24 cells the limit is 7680 areas.
    m_known = false;
    return;
  }
  int index = static_cast<int>(m_glyph_areas.size());
  m_glyph_areas.push_back(area);
  // Runs parallel to m_glyph_areas. Stamps count up from 0, so -1 matches no background.
  m_visited.push_back(-1);
  for (int r = bucketRow(area.top); r <= bucketRow(area.bottom); r++) {
    for (int c = bucketColumn(area.left); c <= bucketColumn(area.right); c++) {
      m_buckets[static_cast<size_t>(r) * m_columns + c].push_back(index);
    }
  }
}

void CharacterBatch::paintOverlaps(const Area& background, sf::Color colour) {
  // An area can lie in several buckets. The stamp, unique to this background since the last clear,
  // lets it be painted once; a second quad would cost time and blend a translucent colour twice.
  int stamp = m_background_count++;
  sf::Transform none;
  for (int r = bucketRow(background.top); r <= bucketRow(background.bottom); r++) {
    for (int c = bucketColumn(background.left); c <= bucketColumn(background.right); c++) {
      for (int index : m_buckets[static_cast<size_t>(r) * m_columns + c]) {
        if (m_visited[index] == stamp) continue;
        m_visited[index] = stamp;
        const Area& g = m_glyph_areas[index];
        // The overlap's edges are edges of the two quads themselves, so it covers exactly
        // the pixels that both cover.
        Area overlap{std::max(background.left, g.left), std::max(background.top, g.top),
                     std::min(background.right, g.right), std::min(background.bottom, g.bottom)};
        // Sharing a bucket does not mean touching: a background from 0 to 10 and a glyph from 12
        // to 18 give left 12 and right 10, which is no overlap.
        if (overlap.left >= overlap.right || overlap.top >= overlap.bottom) continue;
        addQuad(none, overlap.left, overlap.top, overlap.right, overlap.bottom, colour, WHITE_U,
                WHITE_V, WHITE_U, WHITE_V);
      }
    }
  }
}

const GlyphQuad& CharacterBatch::glyph(char ch) {
  // A plain char may be negative, which would index before the array.
  GlyphQuad& quad = m_glyphs[static_cast<unsigned char>(ch)];
  if (!quad.known) quad = placeGlyph(*m_p_font, ch, m_character_size);
  return quad;
}

void CharacterBatch::addQuad(const sf::Transform& transform, float left, float top, float right,
                             float bottom, sf::Color color, float u1, float v1, float u2,
                             float v2) {
  sf::Vector2f top_left = transform.transformPoint(left, top);
  sf::Vector2f top_right = transform.transformPoint(right, top);
  sf::Vector2f bottom_left = transform.transformPoint(left, bottom);
  sf::Vector2f bottom_right = transform.transformPoint(right, bottom);
  // Two triangles share the diagonal from top right to bottom left. sf::Triangles shares no
  // vertices, so those two corners are appended twice.
  m_vertices.append(sf::Vertex(top_left, color, sf::Vector2f(u1, v1)));
  m_vertices.append(sf::Vertex(top_right, color, sf::Vector2f(u2, v1)));
  m_vertices.append(sf::Vertex(bottom_left, color, sf::Vector2f(u1, v2)));
  m_vertices.append(sf::Vertex(bottom_left, color, sf::Vector2f(u1, v2)));
  m_vertices.append(sf::Vertex(top_right, color, sf::Vector2f(u2, v1)));
  m_vertices.append(sf::Vertex(bottom_right, color, sf::Vector2f(u2, v2)));
}

void CharacterBatch::add(sf::Vector2f pixel, char ch, sf::Color color, sf::Color background,
                         float angle) {
  if (!m_p_font) return;
  // The record holds only upright areas over the clear colour. A turned character or another
  // background breaks that, so this one and those after it are painted in full.
  if (angle != 0 || background != m_clear_colour) m_known = false;
  // The cell is shifted against the text position: at pixel (100, 50) with a cell of 10 by 20 it
  // spans 99 to 109 across and 54 to 74 down.
  float rect_left = pixel.x - m_cell_width / 10;
  float rect_top = pixel.y + m_cell_height / 5;
  if (m_known) {
    paintOverlaps(Area{rect_left, rect_top, rect_left + m_cell_width, rect_top + m_cell_height},
                  background);
  } else {
    sf::Transform behind;
    // The translation comes first in the chain, so the quad turns about its own top left corner
    // and not about the window's origin.
    behind.translate(rect_left, rect_top).rotate(angle);
    addQuad(behind, 0, 0, m_cell_width, m_cell_height, background, WHITE_U, WHITE_V, WHITE_U,
            WHITE_V);
  }

  const GlyphQuad& quad = glyph(ch);
  if (quad.blank) return;
  sf::Transform text;
  text.translate(pixel).rotate(angle);
  addQuad(text, quad.left, quad.top, quad.right, quad.bottom, color, quad.u1, quad.v1, quad.u2,
          quad.v2);
  // Recorded only after its own background was handled, so that a later background covers this
  // glyph but its own does not count it as an overlap.
  if (m_known) {
    remember(
        Area{pixel.x + quad.left, pixel.y + quad.top, pixel.x + quad.right, pixel.y + quad.bottom});
  }
}

void CharacterBatch::addPolygon(sf::Vector2f centre, const sf::Vector2f* p_corners, int count,
                                sf::Color colour) {
  if (!m_p_font || count < 3) return;
  sf::Vector2f white(WHITE_U, WHITE_V);
  // Starting from the centre adds nothing to the box when the centre lies inside the polygon. The
  // box may be larger than the polygon, which does no harm: the extra pixels painted later lie
  // inside a background of that same colour.
  Area bounds{centre.x, centre.y, centre.x, centre.y};
  for (int i = 0; i < count; i++) {
    const sf::Vector2f& a = p_corners[i];
    bounds = Area{std::min(bounds.left, a.x), std::min(bounds.top, a.y),
                  std::max(bounds.right, a.x), std::max(bounds.bottom, a.y)};
  }
  // Any triangulation of a convex polygon covers the same pixels; fanning out from one corner
  // takes two triangles fewer than fanning out from the centre, and a software renderer pays
  // per triangle.
  for (int i = 1; i + 1 < count; i++) {
    // Four corners give the triangles 0-1-2 and 0-2-3.
    m_vertices.append(sf::Vertex(p_corners[0], colour, white));
    m_vertices.append(sf::Vertex(p_corners[i], colour, white));
    m_vertices.append(sf::Vertex(p_corners[i + 1], colour, white));
  }
  // Later backgrounds must paint over it where they meet it, as over a glyph.
  if (m_known) remember(bounds);
}

void CharacterBatch::flush(sf::RenderTarget& target) {
  if (isEmpty() || !m_p_font) return;
  sf::RenderStates states;
  states.texture = &m_p_font->getTexture(m_character_size);
  target.draw(m_vertices, states);
  // Only the vertices go. The recorded areas and m_known stay, because what was drawn is still on
  // the target and later backgrounds must cover it.
  m_vertices.clear();
}

}  // namespace qx
