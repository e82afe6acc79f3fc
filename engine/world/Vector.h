// A 2-d value in world cells (x to the right, y downwards): positions, directions, velocities.
#pragma once

#include <iosfwd>
#include <string>

namespace qx {

class Vector {
 public:
  Vector() : m_x(0), m_y(0) {}
  Vector(float x, float y) : m_x(x), m_y(y) {}

  float getX() const { return m_x; }
  float getY() const { return m_y; }
  void setX(float x) { m_x = x; }
  void setY(float y) { m_y = y; }
  void setXY(float x, float y) {
    m_x = x;
    m_y = y;
  }

  float getMagnitude() const;
  // Scales to length 1; the zero vector stays zero.
  void normalize();
  void scale(float s);

  Vector operator+(const Vector& other) const { return Vector(m_x + other.m_x, m_y + other.m_y); }
  Vector& operator+=(const Vector& other);
  Vector operator-(const Vector& other) const { return Vector(m_x - other.m_x, m_y - other.m_y); }
  // Exact float comparison, no tolerance.
  bool operator==(const Vector& other) const { return m_x == other.m_x && m_y == other.m_y; }
  bool operator!=(const Vector& other) const { return !(*this == other); }
  bool isZero() const { return m_x == 0 && m_y == 0; }

  // "(x,y)" with the numbers as a stream writes them by default.
  std::string toString() const;

  // x then y, 4 bytes each. Both return 0, or -1 (logged) when the stream is no longer good;
  // a vector read only in part keeps its old value.
  int serialize(std::ostream& stream) const;
  int deserialize(std::istream& stream);

 private:
  float m_x;
  float m_y;
};

// Writes (x, y), for logs and test reports.
std::ostream& operator<<(std::ostream& out, const Vector& v);

}  // namespace qx
