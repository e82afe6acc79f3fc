#include "engine/world/Path.h"

namespace qx {

Vector Path::current() const {
  return isDone() ? Vector() : m_waypoints[m_cursor];
}

void Path::next() {
  if (!isDone()) m_cursor++;
}

std::string Path::toString() const {
  std::string text;
  for (const Vector& waypoint : m_waypoints) text += waypoint.toString() + "|";
  return text;
}

}  // namespace qx
