#include "engine/display/WindowPicture.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace qx {

struct WindowPicture::State {
  Display* p_display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* p_image = nullptr;
  XShmSegmentInfo segment{};
  bool attached = false;
};

namespace {
// Attaching shared memory to a server on another machine fails with an X error that would
// otherwise end the program; it is caught here for the one request.
bool g_attach_failed = false;
int noteAttachError(Display*, XErrorEvent*) {
  g_attach_failed = true;
  return 0;
}
}  // namespace

WindowPicture::WindowPicture()
    : m_p_state(nullptr),
      m_p_pixels(nullptr),
      m_width(0),
      m_height(0),
      m_window_width(0),
      m_window_height(0),
      m_exposed(false) {}

WindowPicture::~WindowPicture() {
  close();
}

bool WindowPicture::open(unsigned long window, int width, int height) {
  close();
  if (width <= 0 || height <= 0 || window == 0) return false;
  m_p_state = new State();
  State& s = *m_p_state;
  s.p_display = XOpenDisplay(nullptr);
  if (!s.p_display || !XShmQueryExtension(s.p_display)) {
    close();
    return false;
  }
  s.window = static_cast<Window>(window);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(s.p_display, s.window, &attributes) || !attributes.visual ||
      attributes.visual->c_class != TrueColor || attributes.visual->red_mask != 0xff0000 ||
      attributes.visual->green_mask != 0xff00 || attributes.visual->blue_mask != 0xff) {
    close();
    return false;
  }
  s.p_image = XShmCreateImage(s.p_display, attributes.visual,
                              static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                              &s.segment, static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
  if (!s.p_image || s.p_image->bits_per_pixel != 32 || s.p_image->byte_order != LSBFirst ||
      s.p_image->bytes_per_line != width * 4) {
    close();
    return false;
  }
  s.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(width) * height * 4, IPC_CREAT | 0600);
  if (s.segment.shmid < 0) {
    close();
    return false;
  }
  void* p_memory = shmat(s.segment.shmid, nullptr, 0);
  // Marked for removal at once: the segment then goes when the last of us and the server
  // lets go of it, however the program ends.
  shmctl(s.segment.shmid, IPC_RMID, nullptr);
  if (p_memory == reinterpret_cast<void*>(-1)) {
    close();
    return false;
  }
  s.segment.shmaddr = static_cast<char*>(p_memory);
  s.p_image->data = s.segment.shmaddr;
  s.segment.readOnly = True;
  XSync(s.p_display, False);
  g_attach_failed = false;
  int (*p_previous)(Display*, XErrorEvent*) = XSetErrorHandler(noteAttachError);
  XShmAttach(s.p_display, &s.segment);
  XSync(s.p_display, False);
  XSetErrorHandler(p_previous);
  if (g_attach_failed) {
    close();
    return false;
  }
  s.attached = true;
  s.gc = XCreateGC(s.p_display, s.window, 0, nullptr);
  // Our own interest in the window's events; the window's owner keeps its own.
  XSelectInput(s.p_display, s.window, ExposureMask | StructureNotifyMask);
  m_p_pixels = reinterpret_cast<std::uint8_t*>(s.segment.shmaddr);
  m_width = width;
  m_height = height;
  m_window_width = attributes.width;
  m_window_height = attributes.height;
  m_exposed = true;
  return true;
}

void WindowPicture::close() {
  if (!m_p_state) return;
  State& s = *m_p_state;
  if (s.p_display) {
    if (s.attached) XShmDetach(s.p_display, &s.segment);
    if (s.gc) XFreeGC(s.p_display, s.gc);
    if (s.p_image) {
      s.p_image->data = nullptr;
      XDestroyImage(s.p_image);
    }
    XSync(s.p_display, False);
    XCloseDisplay(s.p_display);
  }
  if (s.segment.shmaddr) shmdt(s.segment.shmaddr);
  delete m_p_state;
  m_p_state = nullptr;
  m_p_pixels = nullptr;
  m_width = m_height = 0;
  m_window_width = m_window_height = 0;
  m_exposed = false;
}

bool WindowPicture::fitsWindow() {
  if (!isOpen()) return false;
  Display* p_display = m_p_state->p_display;
  while (XPending(p_display) > 0) {
    XEvent event;
    XNextEvent(p_display, &event);
    if (event.type == Expose) {
      m_exposed = true;
    } else if (event.type == ConfigureNotify) {
      if (event.xconfigure.width != m_window_width || event.xconfigure.height != m_window_height)
        m_exposed = true;
      m_window_width = event.xconfigure.width;
      m_window_height = event.xconfigure.height;
    } else if (event.type == MapNotify) {
      m_exposed = true;
    }
  }
  return m_window_width == m_width && m_window_height == m_height;
}

bool WindowPicture::takeExposed() {
  bool exposed = m_exposed;
  m_exposed = false;
  return exposed;
}

void WindowPicture::put(int y0, int y1) {
  if (!isOpen()) return;
  if (y0 < 0) y0 = 0;
  if (y1 > m_height) y1 = m_height;
  if (y1 <= y0) return;
  State& s = *m_p_state;
  XShmPutImage(s.p_display, s.window, s.gc, s.p_image, 0, y0, 0, y0,
               static_cast<unsigned>(m_width), static_cast<unsigned>(y1 - y0), False);
}

void WindowPicture::waitForWindowDrawing() {
  Display* p_display = glXGetCurrentDisplay();
  if (p_display) XSync(p_display, False);
}

void WindowPicture::finish() {
  if (isOpen()) XSync(m_p_state->p_display, False);
}

}  // namespace qx
