// The one picture the engine draws that is not made of characters: a filled circle (a regular
// polygon of 3 to 10 corners, growing with its size), square or triangle of a pixel size and a
// colour, drawn at an object's position on top of the character cells. A plain value.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "engine/display/Color.h"
#include "engine/world/Vector.h"

namespace qx {

enum ShapeType : std::int32_t {
  UNDEFINED_SHAPE = -1,
  CIRCLE = 0,
  SQUARE = 1,
  TRIANGLE = 2,
};

class Shape {
 public:
  // White, opaque circle whose size comes from the window's cells and the font scale.
  Shape();

  // A colour of one's own (CUSTOM).
  void setColor(unsigned char r, unsigned char g, unsigned char b);
  void setColor(Color color) { m_color = color; }
  Color getColor() const { return m_color; }
  // Accepts UNDEFINED_SHAPE, CIRCLE, SQUARE and TRIANGLE; other values are logged and ignored.
  void setType(ShapeType type);
  ShapeType getType() const { return m_type; }
  void setSize(float size) { m_size = size; }
  float getSize() const { return m_size; }
  void setAlpha(unsigned char alpha) { m_alpha = alpha; }
  unsigned char getAlpha() const { return m_alpha; }
  unsigned char getRed() const { return m_r; }
  unsigned char getGreen() const { return m_g; }
  unsigned char getBlue() const { return m_b; }

  // Draws at a world position; for a named colour its bytes are taken from that colour first.
  void draw(Vector world_position);

  // "<type>, size <size>, <colour>, <alpha>".
  std::string toString() const;

  // The type, the size, the colour and the alpha: 13 bytes. A CUSTOM colour's own red, green
  // and blue are not written; a shape read back keeps the ones it had. A type setType() refuses
  // keeps the old one. Both return 0, or -1 (logged) when the stream is no longer good; a shape
  // read only in part keeps its old values.
  int serialize(std::ostream& stream) const;
  int deserialize(std::istream& stream);

 private:
  Color m_color;
  unsigned char m_r;
  unsigned char m_g;
  unsigned char m_b;
  ShapeType m_type;
  float m_size;
  unsigned char m_alpha;
};

// "undefined", "circle", "square" or "triangle".
std::string shapeTypeToString(ShapeType type);

}  // namespace qx
