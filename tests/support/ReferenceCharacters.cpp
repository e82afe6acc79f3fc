/*
 * Draws characters straight through SFML as a reference picture, and measures how window images
 * differ. draw() paints one cell, captureWindow() copies a window into an image, and the remaining
 * functions compare two images or find the cells that hold a colour.
 */
#include "tests/support/ReferenceCharacters.h"

#include <algorithm>
#include <cstdlib>

namespace qxtest {

ReferenceCharacters::ReferenceCharacters(const sf::Font& font, unsigned int character_size,
                                         float cell_width, float cell_height, sf::Color background)
    : m_rectangle(sf::Vector2f(cell_width, cell_height)),
      m_text("", font, character_size),
      m_cell_width(cell_width),
      m_cell_height(cell_height) {
  m_rectangle.setFillColor(background);
  m_text.setStyle(sf::Text::Bold);
}

void ReferenceCharacters::draw(sf::RenderTarget& target, sf::Vector2f pixel, char ch,
                               sf::Color color, float angle) {
  // The background is shifted against the glyph by a tenth of the cell width and a fifth of its
  // height: for a 16 by 24 cell, 1.6 left and 4.8 down. It is drawn first so that the text lands
  // on top.
  m_rectangle.setPosition(pixel.x - m_cell_width / 10, pixel.y + m_cell_height / 5);
  m_rectangle.setRotation(angle);
  target.draw(m_rectangle);
  m_text.setString(sf::String(std::string(1, ch)));
  m_text.setPosition(pixel);
  m_text.setFillColor(color);
  m_text.setRotation(angle);
  target.draw(m_text);
}

sf::Image captureWindow(const sf::RenderWindow& window) {
  sf::Texture texture;
  texture.create(window.getSize().x, window.getSize().y);
  texture.update(window);
  return texture.copyToImage();
}

long countDifferentPixels(const sf::Image& a, const sf::Image& b) {
  // Returning -1 keeps a size mismatch apart from 0, which means identical images.
  if (a.getSize() != b.getSize()) return -1;
  long differ = 0;
  for (unsigned y = 0; y < a.getSize().y; y++) {
    for (unsigned x = 0; x < a.getSize().x; x++) differ += a.getPixel(x, y) != b.getPixel(x, y);
  }
  return differ;
}

int largestChannelDifference(const sf::Image& a, const sf::Image& b) {
  int largest = 0;
  // Only the area common to both images is compared, so a size difference goes unreported here.
  for (unsigned y = 0; y < std::min(a.getSize().y, b.getSize().y); y++) {
    for (unsigned x = 0; x < std::min(a.getSize().x, b.getSize().x); x++) {
      sf::Color p = a.getPixel(x, y);
      sf::Color q = b.getPixel(x, y);
      largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b),
                          std::abs(p.a - q.a)});
    }
  }
  return largest;
}

// Assumes a 40 by 20 grid of 16 by 24 pixel cells. The image must cover 640 by 480, since
// getPixel() does not check coordinates.
std::vector<std::pair<int, int>> cellsIn(const sf::Image& image, sf::Color colour) {
  std::vector<std::pair<int, int>> cells;
  for (int row = 0; row < 20; row++) {
    for (int column = 0; column < 40; column++) {
      int n = 0;
      // Sampling starts 8 pixels down, and the last row would run from 464 to 484, so it is cut at
      // 480.
      for (int y = row * 24 + 8; y < row * 24 + 28 && y < 480; y++) {
        for (int x = column * 16; x < column * 16 + 14; x++) {
          sf::Color p = image.getPixel(x, y);
          n += std::abs(p.r - colour.r) < 60 && std::abs(p.g - colour.g) < 60 &&
               std::abs(p.b - colour.b) < 60;
        }
      }
      // At least six close pixels are needed, so a few stray ones do not count as a character.
      if (n > 5) cells.push_back({column, row});
    }
  }
  return cells;
}

}  // namespace qxtest
