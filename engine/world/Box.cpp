#include "engine/world/Box.h"

#include "engine/core/utility.h"

namespace qx {

std::string Box::toString() const {
  return m_corner.toString() + " h: " + qx::toString(m_horizontal) +
         " v: " + qx::toString(m_vertical);
}

}  // namespace qx
