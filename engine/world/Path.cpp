#include "engine/world/Path.h"

#include <cstdint>
#include <istream>
#include <ostream>

#include "engine/core/utility.h"
#include "engine/world/byteStream.h"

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

int Path::serialize(std::ostream& stream) const {
  bytes::put<std::uint64_t>(stream, m_waypoints.size());
  // Once the stream has failed, the rest would only repeat its error.
  for (size_t i = 0; i < m_waypoints.size() && stream.good(); i++) m_waypoints[i].serialize(stream);
  return checkStream("Path::serialize()", stream);
}

int Path::deserialize(std::istream& stream) {
  std::uint64_t count = 0;
  bytes::getLength(stream, count);
  m_waypoints.clear();
  m_cursor = 0;
  // The count is the sender's word only: the room taken ahead is what the stream can hold, and
  // the loop ends with the stream.
  m_waypoints.reserve(bytes::plausibleCount(stream, count, 2 * sizeof(float)));
  for (std::uint64_t i = 0; i < count && stream.good(); i++) {
    Vector waypoint;
    if (waypoint.deserialize(stream) == 0) m_waypoints.push_back(waypoint);
  }
  return checkStream("Path::deserialize()", stream);
}

}  // namespace qx
