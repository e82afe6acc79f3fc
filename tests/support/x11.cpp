#include "tests/support/x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace qxtest {

bool requestWindowClose(unsigned long window_id) {
  Display* p_x = XOpenDisplay(nullptr);
  if (!p_x) return false;
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window_id;
  message.xclient.message_type = XInternAtom(p_x, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(p_x, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(p_x, window_id, False, NoEventMask, &message);
  XFlush(p_x);
  XCloseDisplay(p_x);
  return true;
}

long countWindowPixels(unsigned long window_id, int r, int g, int b, int tolerance) {
  Display* p_x = XOpenDisplay(nullptr);
  if (!p_x) return -1;
  XWindowAttributes attributes{};
  long count = -1;
  if (XGetWindowAttributes(p_x, window_id, &attributes)) {
    XImage* p_image =
        XGetImage(p_x, window_id, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (p_image) {
      count = 0;
      for (int y = 0; y < attributes.height; y++) {
        for (int x = 0; x < attributes.width; x++) {
          unsigned long pixel = XGetPixel(p_image, x, y);
          int pr = static_cast<int>((pixel >> 16) & 0xff);
          int pg = static_cast<int>((pixel >> 8) & 0xff);
          int pb = static_cast<int>(pixel & 0xff);
          count += std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance &&
                   std::abs(pb - b) <= tolerance;
        }
      }
      XDestroyImage(p_image);
    }
  }
  XCloseDisplay(p_x);
  return count;
}

}  // namespace qxtest
