// Free geometry on boxes and vectors, shared by the world, collisions, the grid and paths.
#pragma once

#include "engine/world/Box.h"
#include "engine/world/Vector.h"

namespace qx {

class Object;

// True when the boxes overlap on both axes; touching edges and corners count.
bool boxIntersectsBox(Box a, Box b);

// True when p lies in b, edges included.
bool boxContainsPosition(Box b, Vector p);

float distance(Vector a, Vector b);

// The object's box moved to its position, or to `where`.
Box getWorldBox(const Object* p_o);
Box getWorldBox(const Object* p_o, Vector where);

}  // namespace qx
