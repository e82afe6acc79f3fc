/*
 * Packs rows of text into one string and draws such a string over a screen's sprite.
 * drawScreenLines() undoes what screenLinesText() packs, splitting at newlines and then at the
 * first colon, so a change to the format must be made in both.
 */
#include "game/screenLines.h"

#include <cstdlib>
#include <sstream>

#include "engine/display/DisplayManager.h"
#include "engine/resources/Sprite.h"
#include "engine/world/WorldManager.h"

std::string screenLinesText(const std::vector<ScreenLine>& lines) {
  std::string text;
  for (const ScreenLine& line : lines) {
    if (line.text.empty()) continue;
    if (!text.empty()) text += '\n';
    text += std::to_string(line.row) + ":" + line.text;
  }
  return text;
}

int drawScreenLines(const qx::Object& screen, const std::string& text) {
  const qx::Sprite* p_sprite = screen.getAnimation().getSprite();
  if (text.empty() || !p_sprite) return 0;
  const int width = p_sprite->getWidth();
  const int height = p_sprite->getHeight();
  const qx::Vector centre = qx::viewToWorld(screen.getPosition());
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  const std::string new_best = NEW_BEST;
  int result = 0;
  std::istringstream in(text);
  std::string entry;
  while (std::getline(in, entry)) {
    // The first colon ends the row number, so "5:TIME 0:45" gives row 5 and keeps the later colon
    // in "TIME 0:45".
    const std::string::size_type colon = entry.find(':');
    if (colon == std::string::npos) continue;
    const int row = std::atoi(entry.substr(0, colon).c_str());
    const std::string line = entry.substr(colon + 1);
    // Centred on the picture's own cells.
    const float left = centre.getX() - static_cast<float>(width - 1) / 2 +
                       static_cast<float>((width - static_cast<int>(line.size())) / 2);
    // With a height of 24, row 1 lies 11.5 below the centre, on the lowest row of cells, and row
    // 24 lies 11.5 above it.
    const float y =
        centre.getY() - static_cast<float>(height - 1) / 2 + static_cast<float>(height - row);
    // The length is tested first, since the unsigned subtraction would wrap for a line shorter
    // than the mark.
    const bool best = line.size() >= new_best.size() &&
                      line.compare(line.size() - new_best.size(), new_best.size(), new_best) == 0;
    const std::string::size_type plain = best ? line.size() - new_best.size() : line.size();
    result +=
        display.drawText(qx::Vector(left, y), line.substr(0, plain), qx::JUSTIFY_LEFT, qx::WHITE);
    if (best)
      result += display.drawText(qx::Vector(left + static_cast<float>(plain), y),
                                 line.substr(plain), qx::JUSTIFY_LEFT, qx::YELLOW);
  }
  return result;
}
