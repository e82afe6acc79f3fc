#include "engine/world/geometry.h"

#include <cmath>

#include "engine/world/Object.h"

namespace qx {

namespace {
// Either interval's start lies within the other one.
bool rangesOverlap(float a_start, float a_size, float b_start, float b_size) {
  return (b_start <= a_start && a_start <= b_start + b_size) ||
         (a_start <= b_start && b_start <= a_start + a_size);
}
}  // namespace

bool boxIntersectsBox(Box a, Box b) {
  Vector ac = a.getCorner();
  Vector bc = b.getCorner();
  return rangesOverlap(ac.getX(), a.getHorizontal(), bc.getX(), b.getHorizontal()) &&
         rangesOverlap(ac.getY(), a.getVertical(), bc.getY(), b.getVertical());
}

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
  box.setCorner(box.getCorner() + where);
  return box;
}

}  // namespace qx
