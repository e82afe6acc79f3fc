/*
 * Tells whether a point lies in a box, how far apart two points are, and where an object's box
 * stands in the world.
 */
#include "engine/world/geometry.h"

#include <cmath>

#include "engine/world/Object.h"

namespace qx {

bool boxContainsPosition(Box b, Vector p) {
  Vector c = b.getCorner();
  return c.getX() <= p.getX() && p.getX() <= c.getX() + b.getHorizontal() && c.getY() <= p.getY() &&
         p.getY() <= c.getY() + b.getVertical();
}

float distance(Vector a, Vector b) {
  float dx = std::fabs(a.getX() - b.getX());
  float dy = std::fabs(a.getY() - b.getY());
  return std::sqrt(dx * dx + dy * dy);
}

Box getWorldBox(const Object* p_o) {
  return getWorldBox(p_o, p_o->getPosition());
}

Box getWorldBox(const Object* p_o, Vector where) {
  Box box = p_o->getBox();
  // Shifts a copy: a corner of (-1,0) at (40,22) becomes (39,22), and the object's own box stays
  // relative.
  box.setCorner(box.getCorner() + where);
  return box;
}

}  // namespace qx
