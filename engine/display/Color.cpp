/*
 * Converts an engine colour to SFML's type through colorToRGB(), logging any value outside the
 * named range.
 */
#include "engine/display/Color.h"

#include <SFML/Graphics/Color.hpp>

#include "engine/core/LogManager.h"

namespace qx {

sf::Color colorToSFML(Color color) {
  unsigned char r = 255, g = 255, b = 255;
  // A colour numbered outside BLACK to WHITE never reaches colorToRGB() and keeps the white set
  // above.
  if (color >= BLACK && color <= WHITE) {
    colorToRGB(color, r, g, b);
  } else if (color == CUSTOM) {
    LogManager::getInstance().writeLog(LOG_DETAIL, "colorToSFML(): Color is CUSTOM.");
  } else {
    LogManager::getInstance().writeLog(LOG_DETAIL, "colorToSFML(): Color %d not supported.",
                                       static_cast<int>(color));
  }
  return sf::Color(r, g, b, 255);
}

}  // namespace qx
