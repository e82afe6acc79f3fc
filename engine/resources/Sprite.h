// A named sequence of frames sharing one size, one colour, one animation speed and one
// transparent character. Its frame capacity is fixed when it is made; storage grows with the
// frames actually added. Sprites loaded from files belong to the resource manager.
#pragma once

#include <string>
#include <vector>

#include "engine/display/Color.h"
#include "engine/resources/Frame.h"
#include "engine/world/Vector.h"

namespace qx {

class Sprite {
 public:
  // Holds at most `max_frames` frames; a negative count holds none (and writes an error line).
  explicit Sprite(int max_frames);

  int getWidth() const { return m_width; }
  void setWidth(int width) { m_width = width; }
  int getHeight() const { return m_height; }
  void setHeight(int height) { m_height = height; }
  Color getColor() const { return m_color; }
  void setColor(Color color) { m_color = color; }
  // How many draws each frame stays before the next.
  int getSlowdown() const { return m_slowdown; }
  void setSlowdown(int slowdown) { m_slowdown = slowdown; }
  // The character that is not drawn; 0 for none.
  char getTransparency() const { return m_transparency; }
  void setTransparency(char transparency) { m_transparency = transparency; }
  std::string getLabel() const { return m_label; }
  void setLabel(std::string label) { m_label = std::move(label); }
  int getFrameCount() const { return m_frame_count; }
  int getMaxFrameCount() const { return m_max_frame_count; }

  // Appends a copy of the frame; -1 when the sprite is full or no memory is left for it.
  int addFrame(Frame frame);
  // A copy of a frame, or the empty frame for an index out of range.
  Frame getFrame(int index) const;
  // Draws a frame in the sprite's colour centred on a world position.
  int draw(int index, Vector position, char transparency) const;

 private:
  int m_width;
  int m_height;
  int m_max_frame_count;
  int m_frame_count;
  Color m_color;
  int m_slowdown;
  char m_transparency;
  std::vector<Frame> m_frames;
  std::string m_label;
};

}  // namespace qx
