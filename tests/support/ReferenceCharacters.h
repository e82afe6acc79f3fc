// The plain way to draw a character cell, kept as the reference picture for the display's
// batched drawing: one SFML rectangle and one SFML text object per character, placed as the
// display places them.
#pragma once

#include <SFML/Graphics.hpp>

#include <utility>
#include <vector>

namespace qxtest {

class ReferenceCharacters {
 public:
  ReferenceCharacters(const sf::Font& font, unsigned int character_size, float cell_width,
                      float cell_height, sf::Color background);
  // Draws one character whose text position is `pixel`, over its background rectangle.
  void draw(sf::RenderTarget& target, sf::Vector2f pixel, char ch, sf::Color color,
            float angle = 0);

 private:
  sf::RectangleShape m_rectangle;
  sf::Text m_text;
  float m_cell_width;
  float m_cell_height;
};

// What the window shows now (its back buffer), as an image.
sf::Image captureWindow(const sf::RenderWindow& window);

// The cells (column, row) of a 640 x 480 window of 40 x 20 cells (16 x 24 pixels) where this
// colour is drawn, anti-aliased edges included (each channel within 60 of it), row by row.
std::vector<std::pair<int, int>> cellsIn(const sf::Image& image, sf::Color colour);

// The number of pixels that differ between two images of the same size (-1 when sizes differ).
long countDifferentPixels(const sf::Image& a, const sf::Image& b);

// The largest difference of one colour channel between two images of the same size.
int largestChannelDifference(const sf::Image& a, const sf::Image& b);

}  // namespace qxtest
