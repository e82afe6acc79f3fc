/*
 * Arithmetic, text and byte-stream forms of a pair of floats. The scaling methods work in place,
 * so normalize() followed by scale(s) turns a direction into a step of length s, as the sliding
 * code in the world manager does.
 */
#include "engine/world/Vector.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "engine/core/utility.h"
#include "engine/world/byteStream.h"

namespace qx {

float Vector::getMagnitude() const {
  return std::sqrt(m_x * m_x + m_y * m_y);
}

void Vector::normalize() {
  float length = getMagnitude();
  // The test keeps a zero vector from being divided by zero, which would fill it with NaN.
  // Otherwise (3, 4), of length 5, becomes (0.6, 0.8).
  if (length > 0) {
    m_x /= length;
    m_y /= length;
  }
}

void Vector::scale(float s) {
  m_x *= s;
  m_y *= s;
}

Vector& Vector::operator+=(const Vector& other) {
  m_x += other.m_x;
  m_y += other.m_y;
  return *this;
}

std::string Vector::toString() const {
  std::string text("(");
  text += qx::toString(m_x);
  text += ',';
  text += qx::toString(m_y);
  text += ')';
  return text;
}

int Vector::serialize(std::ostream& stream) const {
  bytes::put(stream, m_x);
  bytes::put(stream, m_y);
  return checkStream("Vector::serialize()", stream);
}

int Vector::deserialize(std::istream& stream) {
  float x = 0;
  float y = 0;
  if (bytes::get(stream, x) && bytes::get(stream, y)) setXY(x, y);
  return checkStream("Vector::deserialize()", stream);
}

std::ostream& operator<<(std::ostream& out, const Vector& v) {
  return out << '(' << v.getX() << ", " << v.getY() << ')';
}

}  // namespace qx
