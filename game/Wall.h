// A solid rectangle of '#' characters that destroys the missiles touching it; its position is
// its top-left cell. Walls draw themselves cell by cell and have no sprite. The level manager
// creates them and the world owns them.
#pragma once

#include "engine/world/Object.h"

class Wall : public qx::Object {
 public:
  Wall(int width, int height, qx::Vector position);
  // Every cell of the wall in view, in white. -1, after one log line, when a cell cannot be
  // drawn; the rest of the wall is then left undrawn.
  int draw() override;

  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }
  qx::Vector getStartPosition() const { return m_start_position; }

 private:
  int m_width;
  int m_height;
  qx::Vector m_start_position;
  char m_char;
};
