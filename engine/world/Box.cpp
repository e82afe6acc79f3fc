/*
 * Writes a box as text and as four floats in a stream, and reads the floats back in the order they
 * were written: corner x, corner y, horizontal, vertical.
 */
#include "engine/world/Box.h"

#include <istream>
#include <ostream>

#include "engine/core/utility.h"
#include "engine/world/byteStream.h"

namespace qx {

std::string Box::toString() const {
  return m_corner.toString() + " h: " + qx::toString(m_horizontal) +
         " v: " + qx::toString(m_vertical);
}

int Box::serialize(std::ostream& stream) const {
  bytes::put(stream, m_corner.getX());
  bytes::put(stream, m_corner.getY());
  bytes::put(stream, m_horizontal);
  bytes::put(stream, m_vertical);
  return checkStream("Box::serialize()", stream);
}

int Box::deserialize(std::istream& stream) {
  // The values land in locals first and the && chain stops at the first failed read, so the
  // members change together or not at all.
  float x = 0, y = 0, horizontal = 0, vertical = 0;
  if (bytes::get(stream, x) && bytes::get(stream, y) && bytes::get(stream, horizontal) &&
      bytes::get(stream, vertical)) {
    m_corner.setXY(x, y);
    m_horizontal = horizontal;
    m_vertical = vertical;
  }
  return checkStream("Box::deserialize()", stream);
}

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "box at " << b.getCorner() << " of " << b.getHorizontal() << " by "
             << b.getVertical();
}

}  // namespace qx
