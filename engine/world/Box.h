// An axis-aligned rectangle in world cells covering [corner, corner + size] on both axes,
// edges included. Sizes may be zero or negative.
#pragma once

#include <iosfwd>
#include <string>

#include "engine/world/Vector.h"

namespace qx {

class Box {
 public:
  Box() : m_horizontal(0), m_vertical(0) {}
  Box(Vector corner, float horizontal, float vertical)
      : m_corner(corner), m_horizontal(horizontal), m_vertical(vertical) {}

  Vector getCorner() const { return m_corner; }
  void setCorner(Vector corner) { m_corner = corner; }
  float getHorizontal() const { return m_horizontal; }
  void setHorizontal(float horizontal) { m_horizontal = horizontal; }
  float getVertical() const { return m_vertical; }
  void setVertical(float vertical) { m_vertical = vertical; }

  // Exact float comparison of corner and sizes.
  bool operator==(const Box& other) const {
    return m_corner == other.m_corner && m_horizontal == other.m_horizontal &&
           m_vertical == other.m_vertical;
  }

  // "(x,y) h: H v: V".
  std::string toString() const;

  // The corner as a vector, then the width and the height: 16 bytes. Both return 0, or -1
  // (logged) when the stream is no longer good; a box read only in part keeps its old value.
  int serialize(std::ostream& stream) const;
  int deserialize(std::istream& stream);

 private:
  Vector m_corner;
  float m_horizontal;
  float m_vertical;
};

// Writes the corner and the sizes, for logs and test reports.
std::ostream& operator<<(std::ostream& out, const Box& b);

}  // namespace qx
