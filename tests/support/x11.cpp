#include "tests/support/x11.h"

#include <X11/Xlib.h>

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

}  // namespace qxtest
