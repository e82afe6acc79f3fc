// Frames drawn in a real window: centred on their position, transparent cells left alone.
#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>

#include <cstdlib>

#include "engine/display/DisplayManager.h"
#include "engine/resources/Sprite.h"
#include "tests/support/ReferenceCharacters.h"
#include "tests/support/display.h"

using qx::Vector;

// Draws a red letter, then a green 3x3 ring over the same cell, and reads the window back as lists
// of cells by colour. The order matters: the letter must already be there for the ring's hole to
// show it.
TEST(SpriteDrawing, FramesAreCentredAndTransparentCellsShowWhatIsBehind) {
  // 640x480 pixels shared by 40x20 characters makes each cell 16 pixels wide and 24 high.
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
  // The three literals join into one nine-character string, row by row, matching 3 x 3.
  sprite.addFrame(qx::Frame(3, 3,
                            "MMM"
                            "M.M"
                            "MMM"));
  display.drawCharacter(Vector(10, 5), 'W', qx::RED);  // behind the hole
  EXPECT_EQ(sprite.draw(0, Vector(10, 5), sprite.getTransparency()), 0);
  sf::Image image = qxtest::captureWindow(*display.drawDirectly());
  // Centred on (10, 5), the frame spans columns 9 to 11 and rows 4 to 6; only (10, 5) is missing
  // from green.
  EXPECT_EQ(qxtest::cellsIn(image, sf::Color::Green),
            (std::vector<std::pair<int, int>>{
                {9, 4}, {10, 4}, {11, 4}, {9, 5}, {11, 5}, {9, 6}, {10, 6}, {11, 6}}));
  EXPECT_EQ(qxtest::cellsIn(image, sf::Color::Red), (std::vector<std::pair<int, int>>{{10, 5}}));
}
