// How an object takes part in collisions.
#pragma once

#include <cstdint>

namespace qx {

enum Solidness : std::int32_t {
  HARD = 0,      // collides; two HARD objects block each other
  SOFT = 1,      // collides (gets collision events) but does not block, except NO_SOFT objects
  SPECTRAL = 2,  // never collides
};

}  // namespace qx
