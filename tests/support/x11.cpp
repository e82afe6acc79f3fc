/*
 * Sends window requests to the X server and turns a window's contents into 0xRRGGBB pixels that
 * can be counted, looked up or saved. The close, cover and position calls open a connection of
 * their own and close it before returning. Captures go through one process-wide reader, which
 * keeps its connection and a shared memory segment between calls and falls back to XGetImage when
 * the segment cannot serve. A shot keeps the captured rectangle in window coordinates next to its
 * pixels, and lookups subtract that rectangle's corner to find the index. Failure leaves the shot
 * without pixels, which is what valid() tests.
 */
#include "tests/support/x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qxtest {

// True means the message was handed to the connection, not that the window has closed: the program
// decides what to do with WM_DELETE_WINDOW, so a caller has to wait for the effect.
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
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client selected.
  XSendEvent(p_x, window_id, False, NoEventMask, &message);
  XFlush(p_x);
  XCloseDisplay(p_x);
  return true;
}

bool passWindowOver(unsigned long window_id, PixelRect part) {
  Display* p_x = XOpenDisplay(nullptr);
  if (!p_x) return false;
  Window child = 0;
  int x = 0, y = 0;
  // The cover is a child of the root window, so the part's corner has to be turned from window
  // into root coordinates first.
  XTranslateCoordinates(p_x, window_id, DefaultRootWindow(p_x), part.x, part.y, &x, &y, &child);
  XSetWindowAttributes attributes{};
  // Override-redirect keeps a window manager from placing or framing the cover, which would shift
  // it off the part.
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(p_x, DefaultScreen(p_x));
  Window cover = XCreateWindow(p_x, DefaultRootWindow(p_x), x, y, static_cast<unsigned>(part.width),
                               static_cast<unsigned>(part.height), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(p_x, cover);
  // Waits until the server has handled the mapping before the cover is taken away again.
  XSync(p_x, False);
  XUnmapWindow(p_x, cover);
  XDestroyWindow(p_x, cover);
  XSync(p_x, False);
  XCloseDisplay(p_x);
  return true;
}

namespace {
// A window that vanishes between two requests must not end the test program.
int ignoreXError(Display*, XErrorEvent*);
}  // namespace

bool windowPosition(unsigned long window_id, int* p_x, int* p_y) {
  Display* p_x11 = XOpenDisplay(nullptr);
  if (!p_x11) return false;
  XErrorHandler previous = XSetErrorHandler(ignoreXError);
  Window child = 0;
  const bool read = XTranslateCoordinates(p_x11, window_id, DefaultRootWindow(p_x11), 0, 0, p_x,
                                          p_y, &child) != 0;
  // Errors arrive asynchronously, so the connection is drained while the ignoring handler is still
  // installed; restored earlier, the previous handler could receive them.
  XSync(p_x11, False);
  XSetErrorHandler(previous);
  XCloseDisplay(p_x11);
  return read;
}

namespace {

// A window that vanishes between two requests must not end the test program: Xlib's default
// handler exits on the BadMatch/BadWindow that XGetImage then gets.
int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

// `rect` cut to a width by height area at the origin.
PixelRect clip(PixelRect rect, int width, int height) {
  int left = std::max(rect.x, 0);
  int top = std::max(rect.y, 0);
  int right = std::min(rect.x + rect.width, width);
  int bottom = std::min(rect.y + rect.height, height);
  return PixelRect{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

bool near(std::uint32_t pixel, int r, int g, int b, int tolerance) {
  int pr = static_cast<int>((pixel >> 16) & 0xff);
  int pg = static_cast<int>((pixel >> 8) & 0xff);
  int pb = static_cast<int>(pixel & 0xff);
  return std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance &&
         std::abs(pb - b) <= tolerance;
}

}  // namespace

WindowShot WindowShot::capture(unsigned long window_id) {
  // X window sizes fit in 16 bits, so 65536 a side exceeds any window and clipping reduces it to
  // the whole one.
  return capture(window_id, PixelRect{0, 0, 1 << 16, 1 << 16});
}

namespace {

// Reading windows back, which tests do many times a second while they wait: one connection to
// the display for the whole process, and the pixels passed through memory shared with the X
// server (MIT-SHM) instead of through the connection, which costs a twentieth of the time.
// Where shared memory is not to be had (a display on another machine), the plain request.
class WindowReader {
 public:
  ~WindowReader() {
    dropSegment();
    if (m_p_x) XCloseDisplay(m_p_x);
  }

  // `area` and `pixels` stay untouched unless an image was obtained. The lock covers the
  // connection and the segment, which calls share, and the span in which the process-wide error
  // handler is replaced.
  void capture(unsigned long window_id, PixelRect part, PixelRect& area,
               std::vector<std::uint32_t>& pixels) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!connect()) return;
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(m_p_x, window_id, &attributes)) {
      const PixelRect wanted = clip(part, attributes.width, attributes.height);
      if (wanted.width > 0 && wanted.height > 0) read(window_id, wanted, attributes, area, pixels);
    }
    XSync(m_p_x, False);
    XSetErrorHandler(previous);
  }

 private:
  // DISPLAY is compared on each call, so a test that switches displays gets a new connection. The
  // segment goes first because detaching it needs the old connection. After a failed open the
  // pointer is null, and the next call tries again.
  bool connect() {
    const char* p_name = std::getenv("DISPLAY");
    const std::string name = p_name ? p_name : "";
    if (m_p_x && name == m_name) return true;
    dropSegment();
    if (m_p_x) XCloseDisplay(m_p_x);
    m_p_x = XOpenDisplay(nullptr);
    m_name = name;
    m_shared = m_p_x && XShmQueryExtension(m_p_x);
    return m_p_x != nullptr;
  }

  void read(unsigned long window_id, PixelRect wanted, const XWindowAttributes& attributes,
            PixelRect& area, std::vector<std::uint32_t>& pixels) {
    XImage* p_image = nullptr;
    bool shared = m_shared && makeImage(attributes, wanted, p_image) &&
                  XShmGetImage(m_p_x, window_id, p_image, wanted.x, wanted.y, AllPlanes);
    // The image may exist although the shared request failed, so it is released before the plain
    // request takes its place.
    if (!shared) {
      if (p_image) dropImage(p_image);
      p_image = XGetImage(m_p_x, window_id, wanted.x, wanted.y, static_cast<unsigned>(wanted.width),
                          static_cast<unsigned>(wanted.height), AllPlanes, ZPixmap);
    }
    if (!p_image) return;
    area = wanted;
    pixels.resize(static_cast<size_t>(wanted.width) * wanted.height);
    // In this layout a pixel is already a 0xRRGGBB word and rows can be copied whole; other
    // layouts go through XGetPixel one by one.
    const bool plain = p_image->bits_per_pixel == 32 && p_image->byte_order == LSBFirst &&
                       p_image->red_mask == 0xff0000 && p_image->green_mask == 0xff00 &&
                       p_image->blue_mask == 0xff;
    for (int y = 0; y < wanted.height; y++) {
      std::uint32_t* p_row = pixels.data() + static_cast<size_t>(y) * wanted.width;
      if (plain) {
        std::memcpy(p_row, p_image->data + static_cast<size_t>(y) * p_image->bytes_per_line,
                    static_cast<size_t>(wanted.width) * 4);
        // Clears the top byte, which is no part of the colour, so that pixel values compare equal
        // to 0xRRGGBB.
        for (int x = 0; x < wanted.width; x++) p_row[x] &= 0xffffff;
      } else {
        for (int x = 0; x < wanted.width; x++)
          p_row[x] = static_cast<std::uint32_t>(XGetPixel(p_image, x, y) & 0xffffff);
      }
    }
    if (shared)
      dropImage(p_image);
    else
      XDestroyImage(p_image);
  }

  // An image of the window's kind and the wanted size over the shared segment, which grows to
  // the largest size asked for; false when shared memory cannot be set up.
  bool makeImage(const XWindowAttributes& attributes, PixelRect wanted, XImage*& p_image) {
    // Created without data first, because the row length Xlib chooses decides how many bytes are
    // needed: 100 by 50 at 400 bytes a row needs 20000. A later, smaller image reuses the same
    // segment.
    p_image = XShmCreateImage(m_p_x, attributes.visual, static_cast<unsigned>(attributes.depth),
                              ZPixmap, nullptr, &m_segment, static_cast<unsigned>(wanted.width),
                              static_cast<unsigned>(wanted.height));
    if (!p_image) return false;
    const size_t bytes = static_cast<size_t>(p_image->bytes_per_line) * p_image->height;
    if (bytes > m_segment_bytes) {
      dropSegment();
      m_segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      // Clearing m_shared sends later captures straight to the plain request until connect() opens
      // a display anew.
      if (m_segment.shmid < 0) return m_shared = false;
      m_segment.shmaddr = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
      m_segment.readOnly = False;
      const bool attached =
          m_segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(m_p_x, &m_segment);
      // The server must have attached before the segment is marked for removal below. A refusal by
      // the server is not seen in `attached`; it makes XShmGetImage fail, and read() then falls
      // back.
      XSync(m_p_x, False);
      // Gone from the system once both sides have let go, whatever way this process ends.
      shmctl(m_segment.shmid, IPC_RMID, nullptr);
      if (!attached) {
        if (m_segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(m_segment.shmaddr);
        m_segment = XShmSegmentInfo{};
        return m_shared = false;
      }
      m_segment_bytes = bytes;
    }
    p_image->data = m_segment.shmaddr;
    return true;
  }

  // The image's pixels are the segment's, not the image's to free.
  static void dropImage(XImage* p_image) {
    p_image->data = nullptr;
    XDestroyImage(p_image);
  }

  void dropSegment() {
    if (m_segment_bytes == 0) return;
    XShmDetach(m_p_x, &m_segment);
    XSync(m_p_x, False);
    shmdt(m_segment.shmaddr);
    m_segment = XShmSegmentInfo{};
    m_segment_bytes = 0;
  }

  std::mutex m_lock;
  Display* m_p_x = nullptr;
  std::string m_name;
  bool m_shared = false;
  XShmSegmentInfo m_segment{};
  // Nonzero only while a segment is attached, which is how dropSegment() knows whether there is
  // something to release.
  size_t m_segment_bytes = 0;
};

}  // namespace

WindowShot WindowShot::capture(unsigned long window_id, PixelRect part) {
  static WindowReader reader;
  WindowShot shot;
  reader.capture(window_id, part, shot.m_area, shot.m_pixels);
  return shot;
}

// With a capture of 30 by 5 at (10, 20), window point (12, 21) becomes (2, 1) and index 1 * 30 + 2
// = 32. A 0 can also be a black pixel inside the capture.
std::uint32_t WindowShot::pixel(int x, int y) const {
  x -= m_area.x;
  y -= m_area.y;
  if (x < 0 || y < 0 || x >= m_area.width || y >= m_area.height) return 0;
  return m_pixels[static_cast<size_t>(y) * m_area.width + x];
}

long WindowShot::count(int r, int g, int b, int tolerance) const {
  return count(m_area, r, g, b, tolerance);
}

long WindowShot::count(PixelRect rect, int r, int g, int b, int tolerance) const {
  // Moves the rectangle from window to capture coordinates before cutting it, so the loops index
  // m_pixels without further checks.
  PixelRect local = clip(PixelRect{rect.x - m_area.x, rect.y - m_area.y, rect.width, rect.height},
                         m_area.width, m_area.height);
  long found = 0;
  for (int y = local.y; y < local.y + local.height; y++)
    for (int x = local.x; x < local.x + local.width; x++)
      found += near(m_pixels[static_cast<size_t>(y) * m_area.width + x], r, g, b, tolerance);
  return found;
}

bool WindowShot::savePng(const std::string& path) const {
  if (!valid()) return false;
  sf::Image image;
  image.create(static_cast<unsigned>(m_area.width), static_cast<unsigned>(m_area.height));
  for (int y = 0; y < m_area.height; y++) {
    for (int x = 0; x < m_area.width; x++) {
      std::uint32_t p = m_pixels[static_cast<size_t>(y) * m_area.width + x];
      image.setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y),
                     sf::Color((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff));
    }
  }
  return image.saveToFile(path);
}

long countWindowPixels(unsigned long window_id, int r, int g, int b, int tolerance) {
  WindowShot shot = WindowShot::capture(window_id);
  // Keeps an unreadable window (-1) apart from a readable one without a matching pixel (0).
  return shot.valid() ? shot.count(r, g, b, tolerance) : -1;
}

}  // namespace qxtest
