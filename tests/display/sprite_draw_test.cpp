// Frames drawn in a real window: centred on their position, transparent cells left alone.
#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>

#include <cstdlib>

#include "engine/display/DisplayManager.h"
#include "engine/resources/Sprite.h"
#include "tests/support/ReferenceCharacters.h"
#include "tests/support/display.h"

using qx::Vector;

namespace {
// The cells (column, row) of a 40 x 20 grid of 16 x 24 pixels where this colour is drawn
// (anti-aliased edges included: each channel within 60 of it).
std::vector<std::pair<int, int>> cellsIn(const sf::Image& image, sf::Color colour) {
  std::vector<std::pair<int, int>> cells;
  for (int row = 0; row < 20; row++) {
    for (int column = 0; column < 40; column++) {
      int n = 0;
      for (int y = row * 24 + 8; y < row * 24 + 28 && y < 480; y++) {
        for (int x = column * 16; x < column * 16 + 14; x++) {
          sf::Color p = image.getPixel(x, y);
          n += std::abs(p.r - colour.r) < 60 && std::abs(p.g - colour.g) < 60 &&
               std::abs(p.b - colour.b) < 60;
        }
      }
      if (n > 5) cells.push_back({column, row});
    }
  }
  return cells;
}
}  // namespace

TEST(SpriteDrawing, FramesAreCentredAndTransparentCellsShowWhatIsBehind) {
  ASSERT_EQ(
      qxtest::startDisplay("window_horizontal_pixels:640,window_vertical_pixels:480,"
                           "window_horizontal_chars:40,window_vertical_chars:20,font_scale:1,"),
      0);
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  display.presentFrame();
  qx::Sprite sprite(1);
  sprite.setWidth(3);
  sprite.setHeight(3);
  sprite.setColor(qx::GREEN);
  sprite.setTransparency('.');
  sprite.addFrame(qx::Frame(3, 3,
                            "MMM"
                            "M.M"
                            "MMM"));
  display.drawCharacter(Vector(10, 5), 'W', qx::RED);  // behind the hole
  EXPECT_EQ(sprite.draw(0, Vector(10, 5), sprite.getTransparency()), 0);
  sf::Image image = qxtest::captureWindow(*display.getWindow());
  EXPECT_EQ(cellsIn(image, sf::Color::Green),
            (std::vector<std::pair<int, int>>{
                {9, 4}, {10, 4}, {11, 4}, {9, 5}, {11, 5}, {9, 6}, {10, 6}, {11, 6}}));
  EXPECT_EQ(cellsIn(image, sf::Color::Red), (std::vector<std::pair<int, int>>{{10, 5}}));
}
