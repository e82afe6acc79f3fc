// The engine's colours (engine/core/Color.h) as the window draws them.
#pragma once

#include "engine/core/Color.h"

namespace sf {
class Color;
}

namespace qx {

// The named colour, opaque; opaque white for CUSTOM and unknown values (logged at level 5).
sf::Color colorToSFML(Color color);

}  // namespace qx
