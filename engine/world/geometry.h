// Free geometry on boxes and vectors, shared by the world, collisions, the grid and paths.
#pragma once

#include "engine/world/Box.h"
#include "engine/world/Vector.h"

namespace qx {

class Object;

namespace detail {
// Either interval's start lies within the other one. Evaluated whole, without branches: the
// outcome of each comparison is hard to foretell, and a wrong guess costs more than the rest.
inline bool rangesOverlap(float a_start, float a_size, float b_start, float b_size) {
  return ((b_start <= a_start) & (a_start <= b_start + b_size)) |
         ((a_start <= b_start) & (b_start <= a_start + a_size));
}
}  // namespace detail

// True when the boxes overlap on both axes; touching edges and corners count. Inline: the grid
// asks it of every candidate of every move.
inline bool boxIntersectsBox(Box a, Box b) {
  Vector ac = a.getCorner();
  Vector bc = b.getCorner();
  int across = detail::rangesOverlap(ac.getX(), a.getHorizontal(), bc.getX(), b.getHorizontal());
  int down = detail::rangesOverlap(ac.getY(), a.getVertical(), bc.getY(), b.getVertical());
  return (across & down) != 0;
}

// True when p lies in b, edges included.
bool boxContainsPosition(Box b, Vector p);

float distance(Vector a, Vector b);

// The object's box moved to its position, or to `where`.
Box getWorldBox(const Object* p_o);
Box getWorldBox(const Object* p_o, Vector where);

}  // namespace qx
