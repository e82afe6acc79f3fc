// Talking to the X server directly, for what xdotool cannot do: closing a window the way a
// window manager does, and reading back what a window shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxtest {

// Asks a window to close the way a window manager does (WM_DELETE_WINDOW). False when the
// X display could not be opened.
bool requestWindowClose(unsigned long window_id);

// A rectangle of pixels: left, top, width, height.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// What a window (or a part of it) showed at one moment, as 0xRRGGBB pixels. Coordinates given
// to its operations are window coordinates, whatever part was captured; parts of a rectangle
// outside the capture count nothing.
class WindowShot {
 public:
  // Reads the whole window, or only `part` of it (cheaper when polling fast). An empty shot
  // (valid() false) when the display or the window cannot be read.
  static WindowShot capture(unsigned long window_id);
  static WindowShot capture(unsigned long window_id, PixelRect part);

  bool valid() const { return !m_pixels.empty(); }
  const PixelRect& area() const { return m_area; }
  // The pixel at window coordinates (x, y); 0 outside the capture.
  std::uint32_t pixel(int x, int y) const;
  // Pixels within `tolerance` of (r, g, b) in every channel, in the whole capture or in `rect`.
  long count(int r, int g, int b, int tolerance) const;
  long count(PixelRect rect, int r, int g, int b, int tolerance) const;
  // Writes the capture as a PNG file; false on failure.
  bool savePng(const std::string& path) const;

 private:
  PixelRect m_area;
  std::vector<std::uint32_t> m_pixels;
};

// Where a window's top-left corner stands on its screen; false when it cannot be read.
bool windowPosition(unsigned long window_id, int* p_x, int* p_y);

// Maps a white window over `part` of a window (in its coordinates) and takes it away again,
// as another program's window passing over it would; what was under it is then the window's
// to draw again. False when the display could not be opened.
bool passWindowOver(unsigned long window_id, PixelRect part);

// How many pixels of a window's current picture are within `tolerance` of (r, g, b) in every
// channel; -1 when the window cannot be read.
long countWindowPixels(unsigned long window_id, int r, int g, int b, int tolerance);

}  // namespace qxtest
