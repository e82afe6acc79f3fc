#include "engine/world/Box.h"

#include <ostream>

#include "engine/core/utility.h"

namespace qx {

std::string Box::toString() const {
  return m_corner.toString() + " h: " + qx::toString(m_horizontal) +
         " v: " + qx::toString(m_vertical);
}

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "box at " << b.getCorner() << " of " << b.getHorizontal() << " by "
             << b.getVertical();
}

}  // namespace qx
