// Shapes: their settings, and their picture in a real window against SFML's own circle shape.
#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>

#include "engine/core/LogManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/display/Shape.h"
#include "engine/world/Object.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReferenceCharacters.h"
#include "tests/support/display.h"

using qx::Shape;
using qx::Vector;

TEST(Shape, SettingsTypesAndText) {
  ASSERT_EQ(qxtest::startDisplay("headless:true,"), 0);  // cells 12.8 x 32, font scale 2
  qxtest::LogCapture capture;
  Shape shape;
  EXPECT_EQ(shape.getType(), qx::CIRCLE);
  EXPECT_FLOAT_EQ(shape.getSize(), 24);  // 2 x 12 whole pixels
  EXPECT_EQ(shape.getColor(), qx::WHITE);
  EXPECT_EQ(shape.getAlpha(), 255);
  shape.setSize(12);
  EXPECT_EQ(shape.toString(), "circle, size 12.000000, White, 255");
  shape.setType(static_cast<qx::ShapeType>(3));
  EXPECT_EQ(shape.getType(), qx::CIRCLE);
  shape.setColor(1, 2, 3);
  shape.setAlpha(9);
  shape.setType(qx::TRIANGLE);
  EXPECT_EQ(shape.toString(), "triangle, size 12.000000, Unknown color, 9");
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"Shape::setType(): Unknown shape type 3. Ignoring."});
  EXPECT_EQ(qx::Object().getShape().getType(), qx::UNDEFINED_SHAPE);
}

TEST(Shape, HeadlessDrawingOnlyLogs) {
  ASSERT_EQ(qxtest::startDisplay("headless:true,"), 0);
  qxtest::LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(5);
  Shape shape;
  shape.setColor(qx::RED);
  shape.draw(Vector(3, 3));
  EXPECT_EQ(shape.getRed(), 0);  // named colours fill their bytes only when drawn
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"Shape::draw(): DisplayManager window not defined."});
}

TEST(Shape, PicturesMatchSfmlCircleShapes) {
  ASSERT_EQ(qxtest::startDisplay(), 0);  // 1024 x 768, 80 x 24 cells, font scale 2
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  sf::RenderWindow& window = *display.drawDirectly();
  struct Case {
    qx::ShapeType type;
    float size;
    size_t points;  // corners of the polygon SFML is asked for
    float radius;
    sf::Vector2f offset;  // of the bounding box's corner from the cell's pixel position
    float rotation;
  };
  const Case cases[] = {
      {qx::CIRCLE, 2, 3, 2, {-1, -1}, 0},
      {qx::CIRCLE, 7.9f, 7, 7.9f, {-3.95f, -3.95f}, 0},
      {qx::CIRCLE, 50, 10, 50, {-25, -25}, 0},
      {qx::TRIANGLE, 20, 3, 10, {-10, -10}, 0},
      {qx::SQUARE, 20, 4, 10, {10, -20 / 1.75f}, 45},
  };
  for (const Case& c : cases) {
    Shape shape;
    shape.setType(c.type);
    shape.setSize(c.size);
    shape.setColor(qx::YELLOW);
    display.presentFrame();
    shape.draw(Vector(40, 12));
    EXPECT_EQ(shape.getRed(), 255);
    sf::Image ours = qxtest::captureWindow(*display.drawDirectly());

    display.presentFrame();
    sf::CircleShape reference(c.radius, c.points);
    reference.setFillColor(sf::Color::Yellow);
    Vector p = qx::spacesToPixels(Vector(40, 12));
    reference.setPosition(p.getX() + c.offset.x, p.getY() + c.offset.y);
    reference.setRotation(c.rotation);
    window.draw(reference);
    sf::Image theirs = qxtest::captureWindow(window);
    // Edges may fall a pixel apart: SFML moves its vertices on the GPU, the batch beforehand.
    long differ = qxtest::countDifferentPixels(ours, theirs);
    EXPECT_LE(differ, static_cast<long>(c.size)) << qx::shapeTypeToString(c.type) << " " << c.size;
  }
}

TEST(Shape, KeepsItsPlaceAmongCharacters) {
  ASSERT_EQ(qxtest::startDisplay(), 0);
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  display.presentFrame();
  Shape dot;
  dot.setSize(10);
  dot.setColor(0, 0, 255);
  dot.draw(Vector(10, 5));                               // drawn first...
  display.drawCharacter(Vector(10, 5), ' ', qx::WHITE);  // ...then a blank cell over its middle
  sf::Image image = qxtest::captureWindow(*display.drawDirectly());
  Vector p = qx::spacesToPixels(Vector(10, 5));
  // the cell's background covers the dot inside the cell, the dot shows outside it
  EXPECT_EQ(
      image.getPixel(static_cast<unsigned>(p.getX() + 3), static_cast<unsigned>(p.getY() + 12)),
      sf::Color::Black);
  EXPECT_EQ(
      image.getPixel(static_cast<unsigned>(p.getX() + 3), static_cast<unsigned>(p.getY() + 2)),
      sf::Color::Blue);
}
