// Pictures the size of a window, in memory the X server shares, put straight into the window
// without going through OpenGL: a composed frame is shown by copying only its changed rows,
// which costs a fraction of uploading it as a texture and drawing that with a software
// renderer. Pixels are 32 bits, blue, green, red, then an unused byte, rows top down.
//
// There are two pictures, so that the next frame can be composed in one while the server
// still copies the other. The picture keeps its own connection to the X server, on which it
// also hears when the window was uncovered (and so must be put whole again) or resized (when
// the window's own scaling must draw instead).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace qx {

class WindowPicture {
 public:
  WindowPicture();
  ~WindowPicture();
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;

  // Opens the pictures for the window with this X id. False (and nothing open) when the
  // display cannot be reached, shares no memory with us, or the window's pixels are not
  // 32-bit little-endian 0x00RRGGBB.
  bool open(unsigned long window, int width, int height);
  void close();
  bool isOpen() const { return m_p_state != nullptr; }

  // Picture 0 or 1.
  std::uint8_t* pixels(int picture);
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }

  // Reads the window's news: true when a picture can be put as it is (the window has its
  // size). Sets the exposed flag when any of the window was uncovered since the last call.
  bool fitsWindow();
  // Whether all of the window must be put again; reading the flag lowers it.
  bool takeExposed();

  // Puts these stretches of rows [first, second) of a picture into the window. The server
  // copies them after the call returns: the picture must not change until waitUntilFree().
  void show(int picture, const std::vector<std::pair<int, int>>& rows);
  // Waits until the server has copied everything shown from the picture.
  void waitUntilFree(int picture);
  // Waits until the server has everything the current OpenGL context's own connection sent,
  // its last shown frame included, so that a picture put next lands over it.
  void waitForWindowDrawing();

 private:
  struct State;
  State* m_p_state;
  int m_width;
  int m_height;
  int m_window_width;
  int m_window_height;
  bool m_exposed;
};

}  // namespace qx
