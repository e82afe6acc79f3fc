// Composes a frame's characters and shapes on the CPU, into one picture the size of the
// window, and hands the window only what changed. Each character is its cell-sized background
// rectangle and then its glyph, blended in draw order exactly as the window's own drawing of
// the same quads would blend them: a pixel belongs to a quad when its centre lies inside it,
// glyphs are sampled from the font page with bilinear filtering, and colours are blended and
// rounded to 8 bits one layer at a time. Unturned glyphs land on a handful of sub-pixel
// offsets, so each (glyph, offset) is resampled once into an alpha mask and reused.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>

#include "engine/display/GlyphQuad.h"
#include "engine/display/WindowPicture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qx {

class CharacterCanvas {
 public:
  CharacterCanvas();

  // The font, character size (bold glyphs), cell size and picture size every later
  // character uses. A picture of no size composes nothing. Given a window picture that is
  // open at this size, frames are composed in its two pictures in turn; otherwise in memory
  // of the canvas's own.
  void setup(const sf::Font* p_font, unsigned int character_size, float cell_width,
             float cell_height, int width, int height, WindowPicture* p_window = nullptr);
  bool isReady() const { return m_p_font && m_width > 0 && m_height > 0; }

  // Starts a new picture filled with `colour`.
  void clear(sf::Color colour);

  // One unturned character whose text position is `pixel`: its background rectangle one tenth
  // of a cell left and one fifth of a cell below, then its glyph.
  void add(sf::Vector2f pixel, char ch, sf::Color color, sf::Color background);
  // A filled convex polygon given by its corners in window pixels, blended by its alpha.
  void addPolygon(const sf::Vector2f* p_corners, int count, sf::Color colour);

  // Copies the picture composed so far into `p_rgba` (width x height pixels, four bytes each:
  // red, green, blue, alpha), row after row. False when the canvas is not ready.
  bool copyPicture(std::uint8_t* p_rgba) const;
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }

  // Whether the picture is filtered when it is drawn at another size than its own.
  void setSmooth(bool smooth);

  // Hands the picture to the target: uploads what changed since the last upload and draws it.
  void draw(sf::RenderTarget& target);
  // Puts the frame into the window picture given at setup, the rows that differ from the
  // frame put before it (everything when `all`), and turns to the other picture for the next
  // frame, once the server is done with it.
  void put(bool all);

 private:
  // A glyph resampled at one sub-pixel offset: alpha per pixel, from pixel (x0, y0) of the
  // quad's own frame (the offsets are added when it is placed).
  struct Mask {
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
  };

  const GlyphQuad& glyph(char ch);
  // The font page as an image, read again when it has grown since the last read.
  int pageAlpha(int x, int y) const;
  // The page's alpha at texture coordinates (u, v), filtered between the four nearest texels.
  int sample(float u, float v) const;
  void readPage();
  const Mask& mask(char ch, const GlyphQuad& g, float left, float top);
  Mask resample(const GlyphQuad& g, float left, float top) const;

  void fillRect(float left, float top, float right, float bottom, sf::Color colour);
  void blendMask(const Mask& m, int dx, int dy, sf::Color colour);
  void blendPixel(int x, int y, sf::Color colour, int alpha);
  void addTriangle(sf::Vector2f a, sf::Vector2f b, sf::Vector2f c, sf::Color colour);
  void touch(int x0, int y0, int x1, int y1);
  // Calls hand(y0, y1) for each stretch of rows whose band is marked in `bands`.
  template <typename Hand>
  void forBandRows(const std::vector<std::uint8_t>& bands, Hand hand);

  const sf::Font* m_p_font;
  unsigned int m_character_size;
  float m_cell_width;
  float m_cell_height;
  int m_width;
  int m_height;
  GlyphQuad m_glyphs[256];
  sf::Image m_page;
  sf::Vector2u m_page_size;
  std::unordered_map<std::uint64_t, Mask> m_masks;

  // A frame's pixels as 0xAARRGGBB words (bytes blue, green, red, alpha), with the rows
  // (in bands) drawn since it was last cleared and the colour it was cleared to.
  struct Buffer {
    std::uint32_t* p_data = nullptr;
    std::vector<std::uint8_t> drawn;
    sf::Color colour;
    bool cleared = false;
  };
  std::vector<std::uint32_t> m_own;
  WindowPicture* m_p_window;
  Buffer m_buffers[2];
  int m_buffer_count;
  int m_current;
  std::uint32_t* row(int y) {
    return m_buffers[m_current].p_data + static_cast<size_t>(y) * m_width;
  }
  // Bands that changed since the texture last had them.
  std::vector<std::uint8_t> m_texture_due;
  // Made with the picture: an SFML texture needs the window system even to exist.
  std::unique_ptr<sf::Texture> m_p_texture;
  bool m_smooth = false;
};

}  // namespace qx
