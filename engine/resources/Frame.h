// One picture: a rectangle of characters, row after row from the top. An empty frame stands
// for no frame.
#pragma once

#include <string>

#include "engine/display/Color.h"
#include "engine/world/Vector.h"

namespace qx {

class Frame {
 public:
  Frame() : m_width(0), m_height(0) {}
  Frame(int width, int height, std::string frame_string)
      : m_width(width), m_height(height), m_frame_string(std::move(frame_string)) {}

  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }
  const std::string& getString() const { return m_frame_string; }

  // Draws the frame centred on a world position, skipping the transparent character (0 for
  // none). 0 when everything was drawn (or the frame is empty), -1 at the first failure.
  int draw(Vector position, Color color, char transparency) const;

 private:
  int m_width;
  int m_height;
  std::string m_frame_string;
};

}  // namespace qx
