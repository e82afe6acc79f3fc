/*
 * Walks a frame's row-major string and passes each visible character to the display manager at its
 * own position.
 */
#include "engine/resources/Frame.h"

#include "engine/display/DisplayManager.h"

namespace qx {

int Frame::draw(Vector position, Color color, char transparency) const {
  if (m_frame_string.empty()) return 0;
  DisplayManager& display = DisplayManager::getInstance();
  // Width 5 at x 10 spans 8 to 12; width 4 starts at 8.5.
  float left = position.getX() - (m_width - 1) / 2.0f;
  float top = position.getY() - (m_height - 1) / 2.0f;
  for (int i = 0; i < m_height; i++) {
    for (int j = 0; j < m_width; j++) {
      char c = m_frame_string[static_cast<size_t>(i) * m_width + j];
      if (transparency != 0 && c == transparency) continue;
      if (display.drawCharacter(Vector(left + j, top + i), c, color, 0) != 0) return -1;
    }
  }
  return 0;
}

}  // namespace qx
