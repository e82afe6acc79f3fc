#include "engine/world/Vector.h"

#include <ostream>

#include <cmath>

#include "engine/core/utility.h"

namespace qx {

float Vector::getMagnitude() const {
  return std::sqrt(m_x * m_x + m_y * m_y);
}

void Vector::normalize() {
  float length = getMagnitude();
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

std::ostream& operator<<(std::ostream& out, const Vector& v) {
  return out << '(' << v.getX() << ", " << v.getY() << ')';
}

}  // namespace qx
