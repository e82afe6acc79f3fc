#include "engine/display/WindowPicture.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "engine/core/platform.h"

namespace qx {

struct WindowPicture::State {
  Display* p_display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  int completion_event = 0;
  struct Picture {
    XImage* p_image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    bool busy = false;  // shown, and the server has not said it has copied it yet
  } pictures[2];
};

namespace {
// Attaching shared memory to a server on another machine fails with an X error that would
// otherwise end the program; it is caught here for the one request.
bool g_attach_failed = false;
int noteAttachError(Display*, XErrorEvent*) {
  g_attach_failed = true;
  return 0;
}

// A picture of `width` by `height` in a new shared segment, attached to the server.
bool makePicture(Display* p_display, const XWindowAttributes& attributes, int width, int height,
                 XImage*& p_image, XShmSegmentInfo& segment, bool& attached) {
  p_image = XShmCreateImage(p_display, attributes.visual, static_cast<unsigned>(attributes.depth),
                            ZPixmap, nullptr, &segment, static_cast<unsigned>(width),
                            static_cast<unsigned>(height));
  if (!p_image || p_image->bits_per_pixel != 32 || p_image->byte_order != LSBFirst ||
      p_image->bytes_per_line != width * 4)
    return false;
  const SharedMemory memory = makeSharedMemory(static_cast<std::size_t>(width) * height * 4);
  if (memory.p_memory == nullptr) return false;
  segment.shmid = memory.id;
  segment.shmaddr = static_cast<char*>(memory.p_memory);
  p_image->data = segment.shmaddr;
  segment.readOnly = True;
  XSync(p_display, False);
  g_attach_failed = false;
  int (*p_previous)(Display*, XErrorEvent*) = XSetErrorHandler(noteAttachError);
  XShmAttach(p_display, &segment);
  XSync(p_display, False);
  XSetErrorHandler(p_previous);
  attached = !g_attach_failed;
  return attached;
}
}  // namespace

WindowPicture::WindowPicture()
    : m_p_state(nullptr),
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
  s.completion_event = XShmGetEventBase(s.p_display) + ShmCompletion;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(s.p_display, s.window, &attributes) || !attributes.visual ||
      attributes.visual->c_class != TrueColor || attributes.visual->red_mask != 0xff0000 ||
      attributes.visual->green_mask != 0xff00 || attributes.visual->blue_mask != 0xff) {
    close();
    return false;
  }
  for (State::Picture& p : s.pictures) {
    if (!makePicture(s.p_display, attributes, width, height, p.p_image, p.segment, p.attached)) {
      close();
      return false;
    }
  }
  s.gc = XCreateGC(s.p_display, s.window, 0, nullptr);
  // Our own interest in the window's events; the window's owner keeps its own.
  XSelectInput(s.p_display, s.window, ExposureMask | StructureNotifyMask);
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
    // Nothing may still be copying from memory that is about to go.
    XSync(s.p_display, False);
    for (State::Picture& p : s.pictures) {
      if (p.attached) XShmDetach(s.p_display, &p.segment);
    }
    if (s.gc) XFreeGC(s.p_display, s.gc);
    XSync(s.p_display, False);
  }
  for (State::Picture& p : s.pictures) {
    if (p.p_image) {
      p.p_image->data = nullptr;
      XDestroyImage(p.p_image);
    }
    if (p.segment.shmaddr) releaseSharedMemory(p.segment.shmaddr);
  }
  if (s.p_display) XCloseDisplay(s.p_display);
  delete m_p_state;
  m_p_state = nullptr;
  m_width = m_height = 0;
  m_window_width = m_window_height = 0;
  m_exposed = false;
}

std::uint8_t* WindowPicture::pixels(int picture) {
  if (!isOpen() || picture < 0 || picture > 1) return nullptr;
  return reinterpret_cast<std::uint8_t*>(m_p_state->pictures[picture].segment.shmaddr);
}

bool WindowPicture::fitsWindow() {
  if (!isOpen()) return false;
  Display* p_display = m_p_state->p_display;
  while (XPending(p_display) > 0) {
    XEvent event;
    XNextEvent(p_display, &event);
    if (event.type == Expose || event.type == MapNotify) {
      m_exposed = true;
    } else if (event.type == ConfigureNotify) {
      if (event.xconfigure.width != m_window_width || event.xconfigure.height != m_window_height)
        m_exposed = true;
      m_window_width = event.xconfigure.width;
      m_window_height = event.xconfigure.height;
    } else if (event.type == m_p_state->completion_event) {
      const XShmCompletionEvent& done = reinterpret_cast<const XShmCompletionEvent&>(event);
      for (State::Picture& p : m_p_state->pictures) {
        if (p.segment.shmseg == done.shmseg) p.busy = false;
      }
    }
  }
  return m_window_width == m_width && m_window_height == m_height;
}

bool WindowPicture::takeExposed() {
  bool exposed = m_exposed;
  m_exposed = false;
  return exposed;
}

void WindowPicture::show(int picture, const std::vector<std::pair<int, int>>& rows) {
  if (!isOpen() || picture < 0 || picture > 1) return;
  State& s = *m_p_state;
  State::Picture& p = s.pictures[picture];
  for (size_t i = 0; i < rows.size(); i++) {
    int y0 = rows[i].first < 0 ? 0 : rows[i].first;
    int y1 = rows[i].second > m_height ? m_height : rows[i].second;
    if (y1 <= y0) continue;
    // Only the last request asks the server to say when it is done: it copies in order.
    bool last = i + 1 == rows.size();
    XShmPutImage(s.p_display, s.window, s.gc, p.p_image, 0, y0, 0, y0,
                 static_cast<unsigned>(m_width), static_cast<unsigned>(y1 - y0), last);
    if (last) p.busy = true;
  }
  XFlush(s.p_display);
}

void WindowPicture::waitUntilFree(int picture) {
  if (!isOpen() || picture < 0 || picture > 1) return;
  State& s = *m_p_state;
  State::Picture& p = s.pictures[picture];
  if (!p.busy) return;
  // Other news waits its turn in the queue; only this picture's completion is taken. After a
  // round trip the server has handled every put, so a completion that is still missing will
  // not come (the put failed) and the memory is free all the same.
  struct Match {
    int type;
    ShmSeg segment;
  } match{s.completion_event, p.segment.shmseg};
  auto matches = [](Display*, XEvent* p_event, XPointer p_match) -> Bool {
    const Match& m = *reinterpret_cast<const Match*>(p_match);
    return p_event->type == m.type &&
           reinterpret_cast<const XShmCompletionEvent*>(p_event)->shmseg == m.segment;
  };
  XEvent event;
  if (!XCheckIfEvent(s.p_display, &event, matches, reinterpret_cast<XPointer>(&match))) {
    XSync(s.p_display, False);
    XCheckIfEvent(s.p_display, &event, matches, reinterpret_cast<XPointer>(&match));
  }
  p.busy = false;
}

void WindowPicture::waitForWindowDrawing() {
  Display* p_display = glXGetCurrentDisplay();
  if (p_display) XSync(p_display, False);
}

}  // namespace qx
