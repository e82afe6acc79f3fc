/*
 * Turns a kind, size, colour and alpha into a filled polygon in window pixels, and saves and
 * restores those settings through a byte stream. Drawing converts the world position to view and
 * then to pixels, picks the polygon's measurements by kind, places its corners and hands them to
 * the display manager. The default size depends on the display's cells, so it is settled when the
 * object is constructed.
 */
#include "engine/display/Shape.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <SFML/System/Vector2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

#include "engine/core/Config.h"
#include "engine/core/LogManager.h"
#include "engine/core/utility.h"
#include "engine/display/DisplayManager.h"
#include "engine/world/WorldManager.h"
#include "engine/world/byteStream.h"

namespace qx {

namespace {
const float PI = 3.141592654f;

// The smaller side of a cell in whole pixels; 0 while the window has no cells.
float smallerCellSide() {
  const DisplayManager& display = DisplayManager::getInstance();
  // The cell size is a division by these counts, so zero must not reach it.
  if (display.getHorizontalChars() <= 0 || display.getVerticalChars() <= 0) return 0;
  return static_cast<float>(static_cast<int>(std::min(cellWidth(), cellHeight())));
}
}  // namespace

Shape::Shape()
    : m_color(WHITE),
      m_r(0),
      m_g(0),
      m_b(0),
      m_type(CIRCLE),
      m_size(Config::getInstance().getFontScale() * smallerCellSide()),
      m_alpha(255) {}

// CUSTOM keeps these components in use: for other colours draw() overwrites them from the named
// colour.
void Shape::setColor(unsigned char r, unsigned char g, unsigned char b) {
  m_color = CUSTOM;
  m_r = r;
  m_g = g;
  m_b = b;
}

void Shape::setType(ShapeType type) {
  // Relies on UNDEFINED_SHAPE being the lowest value and TRIANGLE the highest; a kind added after
  // TRIANGLE is refused until this bound moves.
  if (type < UNDEFINED_SHAPE || type > TRIANGLE) {
    logger().writeLog("Shape::setType(): Unknown shape type %d. Ignoring.", static_cast<int>(type));
    return;
  }
  m_type = type;
}

std::string shapeTypeToString(ShapeType type) {
  switch (type) {
    case CIRCLE:
      return "circle";
    case SQUARE:
      return "square";
    case TRIANGLE:
      return "triangle";
    default:
      return "undefined";
  }
}

std::string Shape::toString() const {
  char size[64];
  std::snprintf(size, sizeof(size), "%f", static_cast<double>(m_size));
  return shapeTypeToString(m_type) + ", size " + size + ", " + qx::toString(m_color) + ", " +
         std::to_string(static_cast<int>(m_alpha));
}

// The order and widths here must match deserialize(): type and colour as 32 bits, alpha as one
// byte.
int Shape::serialize(std::ostream& stream) const {
  bytes::put<std::int32_t>(stream, m_type);
  bytes::put(stream, m_size);
  bytes::put<std::int32_t>(stream, m_color);
  bytes::put<std::uint8_t>(stream, m_alpha);
  return checkStream("Shape::serialize()", stream);
}

int Shape::deserialize(std::istream& stream) {
  // Reading into locals first leaves the shape unchanged when the stream ends early.
  std::int32_t type = 0;
  float size = 0;
  std::int32_t color = 0;
  std::uint8_t alpha = 0;
  if (bytes::get(stream, type) && bytes::get(stream, size) && bytes::get(stream, color) &&
      bytes::get(stream, alpha)) {
    setType(static_cast<ShapeType>(type));
    m_size = size;
    m_color = static_cast<Color>(color);
    m_alpha = alpha;
  }
  return checkStream("Shape::deserialize()", stream);
}

void Shape::draw(Vector world_position) {
  DisplayManager& display = DisplayManager::getInstance();
  // A terminal has no window, so either one is enough to draw.
  if (!display.isStarted() || (!display.hasWindow() && !display.isTerminal())) {
    logger().writeLog(LOG_DETAIL, "Shape::draw(): DisplayManager window not defined.");
    return;
  }
  Vector p = spacesToPixels(worldToView(world_position));
  if (m_color != CUSTOM) colorToRGB(m_color, m_r, m_g, m_b);

  // A regular polygon around its bounding box's centre: the corner count, radius, turn and
  // where the box's corner goes, by type.
  float s = m_size;
  int corners = 0;
  float radius = 0;
  float turn = 0;
  sf::Vector2f corner;
  switch (m_type) {
    case CIRCLE:
      // Size 7.6 gives 7 corners; the cap of 10 must not exceed the length of points below.
      corners = s < 3 ? 3 : (s > 10 ? 10 : static_cast<int>(s));
      radius = s;
      corner = sf::Vector2f(p.getX() - s / 2, p.getY() - s / 2);
      break;
    case SQUARE:
      corners = 4;
      radius = s / Config::getInstance().getFontScale();
      turn = 45;
      corner = sf::Vector2f(p.getX() + s / 2, p.getY() - s / 1.75f);
      break;
    case TRIANGLE:
      corners = 3;
      radius = s / 2;
      corner = sf::Vector2f(p.getX() - s / 2, p.getY() - s / 2);
      break;
    default:
      return;
  }
  logger().writeLog(LOG_ATTRIBUTES, "Shape::draw(): Drawing at (%.2f, %.2f)", p.getX(), p.getY());

  sf::Transform place;
  // The turn applies first, about the box's top-left corner, which then moves to `corner`.
  place.translate(corner).rotate(turn);
  sf::Vector2f points[10];
  float left = 2 * radius, top = 2 * radius, right = 0, bottom = 0;
  for (int i = 0; i < corners; i++) {
    // Starting a quarter turn back puts the first corner at the top, as y grows downwards.
    float angle = static_cast<float>(i) * 2 * PI / static_cast<float>(corners) - PI / 2;
    sf::Vector2f local(radius + std::cos(angle) * radius, radius + std::sin(angle) * radius);
    left = std::min(left, local.x);
    top = std::min(top, local.y);
    right = std::max(right, local.x);
    bottom = std::max(bottom, local.y);
    points[i] = place.transformPoint(local);
  }
  // The middle of the corners' extent can differ from the circle's centre: a triangle of radius 4
  // spans 0 to 6 in height, so its middle is 3, not 4.
  sf::Vector2f centre = place.transformPoint((left + right) / 2, (top + bottom) / 2);
  display.drawPolygon(centre, points, corners, sf::Color(m_r, m_g, m_b, m_alpha));
}

}  // namespace qx
