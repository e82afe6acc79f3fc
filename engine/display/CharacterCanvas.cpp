#include "engine/display/CharacterCanvas.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>

namespace qx {

namespace {
// Rows are uploaded in bands of this many pixel rows.
const int BAND = 16;

// The first pixel whose centre lies at or after `edge`.
int firstCentre(float edge) {
  return static_cast<int>(std::ceil(edge - 0.5f));
}

// a * b / 255, rounded.
int scale8(int a, int b) {
  int t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// The source over the destination by `alpha`, each part scaled and rounded on its own, as the
// window's renderer blends.
std::uint8_t blend(int source, int destination, int alpha) {
  return static_cast<std::uint8_t>(
      std::min(scale8(source, alpha) + scale8(destination, 255 - alpha), 255));
}

// Linear interpolation between two 8-bit values with an 8-bit weight, rounded, as the
// window's renderer filters textures.
int lerp8(int a, int b, int weight) {
  return a + (((b - a) * weight + 128) >> 8);
}

std::uint32_t packed(sf::Color c) {
  return 0xff000000u | (static_cast<std::uint32_t>(c.r) << 16) |
         (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

// `colour` over the pixel by `alpha`.
std::uint32_t blendPacked(sf::Color colour, std::uint32_t pixel, int alpha) {
  int r = blend(colour.r, static_cast<int>((pixel >> 16) & 255), alpha);
  int g = blend(colour.g, static_cast<int>((pixel >> 8) & 255), alpha);
  int b = blend(colour.b, static_cast<int>(pixel & 255), alpha);
  return 0xff000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
         static_cast<std::uint32_t>(b);
}
// `colour` over `count` pixels, each by its own alpha. An alpha of 0 leaves a pixel as it was.
void blendRow(std::uint32_t* p, const std::uint8_t* alpha, int count, sf::Color colour) {
  int x = 0;
#if defined(__SSE2__)
  // Four pixels at a time, each channel in a 16-bit lane: the same sums, rounded the same way.
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i source = _mm_set_epi16(255, colour.r, colour.g, colour.b, 255, colour.r,
                                       colour.g, colour.b);
  auto scale = [&](__m128i a, __m128i b) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (; x + 4 <= count; x += 4) {
    std::uint32_t four;
    std::memcpy(&four, alpha + x, 4);
    if (four == 0) continue;
    __m128i a16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
    __m128i pairs = _mm_unpacklo_epi16(a16, a16);  // a0 a0 a1 a1 a2 a2 a3 a3
    __m128i a_low = _mm_unpacklo_epi32(pairs, pairs);
    __m128i a_high = _mm_unpackhi_epi32(pairs, pairs);
    __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
    __m128i d_low = _mm_unpacklo_epi8(pixels, zero);
    __m128i d_high = _mm_unpackhi_epi8(pixels, zero);
    __m128i low = _mm_add_epi16(scale(source, a_low), scale(d_low, _mm_sub_epi16(full, a_low)));
    __m128i high =
        _mm_add_epi16(scale(source, a_high), scale(d_high, _mm_sub_epi16(full, a_high)));
    __m128i out = _mm_or_si128(_mm_packus_epi16(low, high), opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), out);
  }
#endif
  for (; x < count; x++) {
    if (alpha[x] != 0) p[x] = blendPacked(colour, p[x], alpha[x]);
  }
}

}  // namespace

CharacterCanvas::CharacterCanvas()
    : m_p_font(nullptr),
      m_character_size(0),
      m_cell_width(0),
      m_cell_height(0),
      m_width(0),
      m_height(0),
      m_p_window(nullptr),
      m_buffer_count(0),
      m_current(0) {}

void CharacterCanvas::setup(const sf::Font* p_font, unsigned int character_size, float cell_width,
                            float cell_height, int width, int height, WindowPicture* p_window) {
  m_p_font = p_font;
  m_character_size = character_size;
  m_cell_width = cell_width;
  m_cell_height = cell_height;
  m_width = width > 0 && p_font ? width : 0;
  m_height = height > 0 && p_font ? height : 0;
  for (GlyphQuad& g : m_glyphs) g = GlyphQuad();
  m_masks.clear();
  m_page_size = sf::Vector2u(0, 0);
  size_t count = static_cast<size_t>(m_width) * m_height;
  int bands = (m_height + BAND - 1) / BAND;
  m_p_window = p_window && p_window->isOpen() && p_window->getWidth() == m_width &&
                       p_window->getHeight() == m_height
                   ? p_window
                   : nullptr;
  m_buffer_count = m_width == 0 ? 0 : m_p_window ? 2 : 1;
  m_own.assign(m_p_window ? 0 : count, 0);
  m_own.shrink_to_fit();
  m_current = 0;
  for (int i = 0; i < 2; i++) {
    Buffer& buffer = m_buffers[i];
    buffer.p_data = i >= m_buffer_count ? nullptr
                    : m_p_window ? reinterpret_cast<std::uint32_t*>(m_p_window->pixels(i))
                                 : m_own.data();
    buffer.drawn.assign(static_cast<size_t>(bands), 0);
    buffer.cleared = false;
  }
  m_texture_due.assign(static_cast<size_t>(bands), 1);
  m_p_texture.reset();
  if (m_width > 0) {
    m_p_texture = std::make_unique<sf::Texture>();
    if (!m_p_texture->create(static_cast<unsigned>(m_width), static_cast<unsigned>(m_height)))
      m_p_texture.reset();
    else
      m_p_texture->setSmooth(m_smooth);
  }
  if (!isReady()) return;
  // Every glyph into the font page now, so that the page is read once.
  for (int code = 1; code < 256; code++) glyph(static_cast<char>(code));
  readPage();
}

void CharacterCanvas::readPage() {
  const sf::Texture& page = m_p_font->getTexture(m_character_size);
  m_page = page.copyToImage();
  m_page_size = page.getSize();
  m_masks.clear();
}

int CharacterCanvas::pageAlpha(int x, int y) const {
  // Clamped to the page's edge, as the window samples it.
  x = std::clamp(x, 0, static_cast<int>(m_page_size.x) - 1);
  y = std::clamp(y, 0, static_cast<int>(m_page_size.y) - 1);
  return m_page.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)).a;
}

int CharacterCanvas::sample(float u, float v) const {
  // Texel centres sit at half coordinates; the weights are whole 256ths.
  int su = static_cast<int>(std::lround((u - 0.5f) * 256.0f));
  int sv = static_cast<int>(std::lround((v - 0.5f) * 256.0f));
  int x = su >> 8;
  int y = sv >> 8;
  int wx = su & 255;
  int wy = sv & 255;
  return lerp8(lerp8(pageAlpha(x, y), pageAlpha(x + 1, y), wx),
               lerp8(pageAlpha(x, y + 1), pageAlpha(x + 1, y + 1), wx), wy);
}

const GlyphQuad& CharacterCanvas::glyph(char ch) {
  GlyphQuad& q = m_glyphs[static_cast<unsigned char>(ch)];
  if (q.known) return q;
  q = placeGlyph(*m_p_font, ch, m_character_size);
  // A glyph first asked for after the page was read may have grown it.
  if (m_page_size != sf::Vector2u(0, 0) &&
      m_p_font->getTexture(m_character_size).getSize() != m_page_size)
    readPage();
  return q;
}

CharacterCanvas::Mask CharacterCanvas::resample(const GlyphQuad& g, float left, float top) const {
  float right = left + (g.right - g.left);
  float bottom = top + (g.bottom - g.top);
  Mask m;
  m.x0 = firstCentre(left);
  m.y0 = firstCentre(top);
  m.width = firstCentre(right) - m.x0;
  m.height = firstCentre(bottom) - m.y0;
  if (m.width <= 0 || m.height <= 0) return m;
  m.alpha.resize(static_cast<size_t>(m.width) * m.height);
  float du = (g.u2 - g.u1) / (right - left);
  float dv = (g.v2 - g.v1) / (bottom - top);
  for (int j = 0; j < m.height; j++) {
    float v = g.v1 + (static_cast<float>(m.y0 + j) + 0.5f - top) * dv;
    for (int i = 0; i < m.width; i++) {
      float u = g.u1 + (static_cast<float>(m.x0 + i) + 0.5f - left) * du;
      m.alpha[static_cast<size_t>(j) * m.width + i] = static_cast<std::uint8_t>(sample(u, v));
    }
  }
  return m;
}

const CharacterCanvas::Mask& CharacterCanvas::mask(char ch, const GlyphQuad& g, float left,
                                                   float top) {
  // Placements that differ by whole pixels share a mask: only the fractions matter.
  float fx = left - std::floor(left);
  float fy = top - std::floor(top);
  std::uint64_t key = static_cast<unsigned char>(ch);
  key = (key << 16) | static_cast<std::uint64_t>(std::lround(fx * 4096.0f));
  key = (key << 16) | static_cast<std::uint64_t>(std::lround(fy * 4096.0f));
  auto found = m_masks.find(key);
  if (found != m_masks.end()) return found->second;
  return m_masks.emplace(key, resample(g, fx, fy)).first->second;
}

template <typename Hand>
void CharacterCanvas::forBandRows(const std::vector<std::uint8_t>& bands, Hand hand) {
  size_t count = bands.size();
  for (size_t b = 0; b < count; b++) {
    if (!bands[b]) continue;
    // Neighbouring bands go together: bands run the picture's whole width, so each stretch of
    // them is one stretch of memory.
    size_t end = b;
    while (end + 1 < count && bands[end + 1]) end++;
    hand(static_cast<int>(b) * BAND, std::min(static_cast<int>(end + 1) * BAND, m_height));
    b = end;
  }
}

void CharacterCanvas::touch(int x0, int y0, int x1, int y1) {
  if (x1 <= x0 || y1 <= y0) return;
  int first = std::max(y0, 0) / BAND;
  int last = std::min(y1 - 1, m_height - 1) / BAND;
  std::vector<std::uint8_t>& drawn = m_buffers[m_current].drawn;
  for (int b = first; b <= last; b++) {
    drawn[static_cast<size_t>(b)] = 1;
    m_texture_due[static_cast<size_t>(b)] = 1;
  }
}

void CharacterCanvas::clear(sf::Color colour) {
  if (m_width == 0) return;
  Buffer& buffer = m_buffers[m_current];
  // A new colour (or the first clear) repaints everything; otherwise only what was drawn.
  bool all = !buffer.cleared || colour != buffer.colour;
  buffer.cleared = true;
  buffer.colour = colour;
  std::uint32_t pixel = packed(colour);
  for (size_t b = 0; b < buffer.drawn.size(); b++) {
    if (!all && !buffer.drawn[b]) continue;
    int y0 = static_cast<int>(b) * BAND;
    int y1 = std::min(y0 + BAND, m_height);
    std::uint32_t* p = row(y0);
    std::fill(p, p + static_cast<size_t>(y1 - y0) * m_width, pixel);
    buffer.drawn[b] = 0;
    m_texture_due[b] = 1;
  }
}

void CharacterCanvas::fillRect(float left, float top, float right, float bottom, sf::Color colour) {
  int x0 = std::max(firstCentre(left), 0);
  int x1 = std::min(firstCentre(right), m_width);
  int y0 = std::max(firstCentre(top), 0);
  int y1 = std::min(firstCentre(bottom), m_height);
  if (x1 <= x0 || y1 <= y0) return;
  touch(x0, y0, x1, y1);
  std::uint32_t pixel = packed(colour);
  for (int y = y0; y < y1; y++) std::fill(row(y) + x0, row(y) + x1, pixel);
}

void CharacterCanvas::blendMask(const Mask& m, int dx, int dy, sf::Color colour) {
  int x0 = std::max(m.x0 + dx, 0);
  int x1 = std::min(m.x0 + dx + m.width, m_width);
  int y0 = std::max(m.y0 + dy, 0);
  int y1 = std::min(m.y0 + dy + m.height, m_height);
  if (x1 <= x0 || y1 <= y0) return;
  touch(x0, y0, x1, y1);
  for (int y = y0; y < y1; y++) {
    const std::uint8_t* a =
        &m.alpha[static_cast<size_t>(y - m.y0 - dy) * m.width + (x0 - m.x0 - dx)];
    blendRow(row(y) + x0, a, x1 - x0, colour);
  }
}

void CharacterCanvas::blendPixel(int x, int y, sf::Color colour, int alpha) {
  if (alpha <= 0 || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  std::uint32_t* p = row(y) + x;
  *p = blendPacked(colour, *p, alpha);
}

void CharacterCanvas::add(sf::Vector2f pixel, char ch, sf::Color color, sf::Color background) {
  if (!isReady()) return;
  float rect_left = pixel.x - m_cell_width / 10;
  float rect_top = pixel.y + m_cell_height / 5;
  const GlyphQuad& g = glyph(ch);
  fillRect(rect_left, rect_top, rect_left + m_cell_width, rect_top + m_cell_height, background);
  if (g.blank) return;
  float left = pixel.x + g.left;
  float top = pixel.y + g.top;
  const Mask& m = mask(ch, g, left, top);
  blendMask(m, static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)), color);
}

void CharacterCanvas::addPolygon(const sf::Vector2f* p_corners, int count, sf::Color colour) {
  if (!isReady() || count < 3) return;
  // In triangles fanned out from the first corner, as the window is given them.
  for (int i = 1; i + 1 < count; i++)
    addTriangle(p_corners[0], p_corners[i], p_corners[i + 1], colour);
}

void CharacterCanvas::addTriangle(sf::Vector2f a, sf::Vector2f b, sf::Vector2f c,
                                  sf::Color colour) {
  // Corners snapped to 1/256 of a pixel, and pixel centres tested against the edges in whole
  // numbers, as the window's rasterizer does: a centre on an edge belongs to the triangle only
  // for one side's edges, so that triangles sharing an edge never both take a pixel.
  struct Point {
    std::int64_t x, y;
  };
  auto snap = [](sf::Vector2f v) {
    return Point{std::llround(static_cast<double>(v.x) * 256.0),
                 std::llround(static_cast<double>(v.y) * 256.0)};
  };
  Point p[3] = {snap(a), snap(b), snap(c)};
  std::int64_t area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
  if (area == 0) return;
  if (area < 0) std::swap(p[1], p[2]);
  // Edge i runs from p[i] to p[i + 1]; inside is where every edge function is positive.
  std::int64_t dx[3], dy[3], bias[3];
  for (int i = 0; i < 3; i++) {
    const Point& from = p[i];
    const Point& to = p[(i + 1) % 3];
    dx[i] = to.x - from.x;
    dy[i] = to.y - from.y;
    // The window counts rows upwards, so its "top" edges are the picture's bottom ones: with
    // y downwards and this winding, a bottom edge runs left (dy 0, dx < 0) and a left edge
    // runs up (dy < 0).
    bool top_left = (dy[i] == 0 && dx[i] < 0) || dy[i] < 0;
    bias[i] = top_left ? 0 : -1;
  }
  std::int64_t min_x = std::min({p[0].x, p[1].x, p[2].x});
  std::int64_t max_x = std::max({p[0].x, p[1].x, p[2].x});
  std::int64_t min_y = std::min({p[0].y, p[1].y, p[2].y});
  std::int64_t max_y = std::max({p[0].y, p[1].y, p[2].y});
  int x0 = std::max(static_cast<int>((min_x >> 8) - 1), 0);
  int x1 = std::min(static_cast<int>((max_x >> 8) + 2), m_width);
  int y0 = std::max(static_cast<int>((min_y >> 8) - 1), 0);
  int y1 = std::min(static_cast<int>((max_y >> 8) + 2), m_height);
  if (x1 <= x0 || y1 <= y0) return;
  bool any = false;
  for (int y = y0; y < y1; y++) {
    std::int64_t cy = static_cast<std::int64_t>(y) * 256 + 128;
    for (int x = x0; x < x1; x++) {
      std::int64_t cx = static_cast<std::int64_t>(x) * 256 + 128;
      bool inside = true;
      for (int i = 0; i < 3 && inside; i++) {
        std::int64_t e = dx[i] * (cy - p[i].y) - dy[i] * (cx - p[i].x);
        inside = e + bias[i] >= 0;
      }
      if (!inside) continue;
      blendPixel(x, y, colour, colour.a);
      if (!any) touch(x0, y0, x1, y1);
      any = true;
    }
  }
}

bool CharacterCanvas::copyPicture(std::uint8_t* p_rgba) const {
  if (!isReady()) return false;
  const std::uint32_t* p_pixel = m_buffers[m_current].p_data;
  const size_t count = static_cast<size_t>(m_width) * m_height;
  for (size_t i = 0; i < count; i++, p_rgba += 4) {
    const std::uint32_t pixel = p_pixel[i];
    p_rgba[0] = static_cast<std::uint8_t>(pixel >> 16);
    p_rgba[1] = static_cast<std::uint8_t>(pixel >> 8);
    p_rgba[2] = static_cast<std::uint8_t>(pixel);
    p_rgba[3] = static_cast<std::uint8_t>(pixel >> 24);
  }
  return true;
}

void CharacterCanvas::setSmooth(bool smooth) {
  m_smooth = smooth;
  if (m_p_texture) m_p_texture->setSmooth(smooth);
}

void CharacterCanvas::draw(sf::RenderTarget& target) {
  if (!isReady() || !m_p_texture) return;
  if (!target.setActive(true)) return;
  // The texture takes the picture's byte order as it is. The binding is put back as it was,
  // since the target remembers which texture it last bound.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, m_p_texture->getNativeHandle());
  forBandRows(m_texture_due, [&](int y0, int y1) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, m_width, y1 - y0, GL_BGRA, GL_UNSIGNED_BYTE, row(y0));
  });
  std::fill(m_texture_due.begin(), m_texture_due.end(), 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  sf::Sprite picture(*m_p_texture);
  target.draw(picture, sf::RenderStates(sf::BlendNone));
}

void CharacterCanvas::put(bool all) {
  if (!isReady() || !m_p_window) return;
  Buffer& now = m_buffers[m_current];
  Buffer& before = m_buffers[1 - m_current];
  // The window shows the frame put before, composed in the other buffer: the two differ where
  // either drew, or everywhere when their backgrounds differ.
  all = all || !before.cleared || before.colour != now.colour;
  std::vector<std::uint8_t> due(now.drawn.size(), 1);
  if (!all) {
    for (size_t b = 0; b < due.size(); b++) due[b] = now.drawn[b] | before.drawn[b];
  }
  std::vector<std::pair<int, int>> rows;
  forBandRows(due, [&](int y0, int y1) { rows.emplace_back(y0, y1); });
  m_p_window->show(m_current, rows);
  // The next frame is composed in the other buffer, over the frame before this one: the
  // texture has to take it whole, should it be needed.
  m_current = 1 - m_current;
  m_p_window->waitUntilFree(m_current);
  std::fill(m_texture_due.begin(), m_texture_due.end(), 1);
}

}  // namespace qx
