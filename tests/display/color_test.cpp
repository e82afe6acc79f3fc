/*
 * Checks what a qx::Color turns into as RGB bytes, as an SFML colour and as text. The first test
 * runs the named colours through one table, the second passes CUSTOM and numbers outside the table
 * and also pins the log lines they leave.
 */
#include <gtest/gtest.h>

#include <SFML/Graphics/Color.hpp>

#include "engine/core/LogManager.h"
#include "engine/display/Color.h"
#include "tests/support/LogCapture.h"

TEST(Color, NamedColoursInEveryForm) {
  struct Case {
    qx::Color color;
    unsigned char r, g, b;
    const char* name;
  };
  const Case cases[] = {
      {qx::BLACK, 0, 0, 0, "Black"},   {qx::RED, 255, 0, 0, "Red"},
      {qx::GREEN, 0, 255, 0, "Green"}, {qx::YELLOW, 255, 255, 0, "Yellow"},
      {qx::BLUE, 0, 0, 255, "Blue"},   {qx::MAGENTA, 255, 0, 255, "Magenta"},
      {qx::CYAN, 0, 255, 255, "Cyan"}, {qx::WHITE, 255, 255, 255, "White"},
  };
  for (const Case& c : cases) {
    // None of the start values is 0 or 255, so a channel that colorToRGB() left unwritten would
    // fail its comparison.
    unsigned char r = 1, g = 2, b = 3;
    qx::colorToRGB(c.color, r, g, b);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(qx::colorToSFML(c.color), sf::Color(c.r, c.g, c.b, 255));
    EXPECT_EQ(qx::toString(c.color), c.name);
  }
}

TEST(Color, CustomAndUnknownValues) {
  qxtest::LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(5);
  unsigned char r = 10, g = 20, b = 30;
  // Both calls must leave 10, 20 and 30 as they were, but only the 9 is logged: CUSTOM passes
  // through here silently.
  qx::colorToRGB(qx::CUSTOM, r, g, b);
  qx::colorToRGB(static_cast<qx::Color>(9), r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
  EXPECT_EQ(qx::colorToSFML(qx::CUSTOM), sf::Color::White);
  EXPECT_EQ(qx::colorToSFML(static_cast<qx::Color>(-3)), sf::Color::White);
  EXPECT_EQ(qx::toString(qx::CUSTOM), "Unknown color");
  EXPECT_EQ(qx::toString(static_cast<qx::Color>(-1)), "Unknown color");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"colorToRGB(): Color 9 not supported.",
                                                       "colorToSFML(): Color is CUSTOM.",
                                                       "colorToSFML(): Color -3 not supported."}));
}
