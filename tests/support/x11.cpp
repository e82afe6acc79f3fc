#include "tests/support/x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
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

bool passWindowOver(unsigned long window_id, PixelRect part) {
  Display* p_x = XOpenDisplay(nullptr);
  if (!p_x) return false;
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(p_x, window_id, DefaultRootWindow(p_x), part.x, part.y, &x, &y, &child);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(p_x, DefaultScreen(p_x));
  Window cover = XCreateWindow(p_x, DefaultRootWindow(p_x), x, y,
                               static_cast<unsigned>(part.width), static_cast<unsigned>(part.height),
                               0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(p_x, cover);
  XSync(p_x, False);
  XUnmapWindow(p_x, cover);
  XDestroyWindow(p_x, cover);
  XSync(p_x, False);
  XCloseDisplay(p_x);
  return true;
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
  return capture(window_id, PixelRect{0, 0, 1 << 16, 1 << 16});
}

WindowShot WindowShot::capture(unsigned long window_id, PixelRect part) {
  WindowShot shot;
  Display* p_x = XOpenDisplay(nullptr);
  if (!p_x) return shot;
  XErrorHandler previous = XSetErrorHandler(ignoreXError);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(p_x, window_id, &attributes)) {
    PixelRect area = clip(part, attributes.width, attributes.height);
    XImage* p_image =
        area.width > 0 && area.height > 0
            ? XGetImage(p_x, window_id, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap)
            : nullptr;
    if (p_image) {
      shot.m_area = area;
      shot.m_pixels.resize(static_cast<size_t>(area.width) * area.height);
      for (int y = 0; y < area.height; y++)
        for (int x = 0; x < area.width; x++)
          shot.m_pixels[static_cast<size_t>(y) * area.width + x] =
              static_cast<std::uint32_t>(XGetPixel(p_image, x, y) & 0xffffff);
      XDestroyImage(p_image);
    }
  }
  XSync(p_x, False);
  XSetErrorHandler(previous);
  XCloseDisplay(p_x);
  return shot;
}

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
  return shot.valid() ? shot.count(r, g, b, tolerance) : -1;
}

}  // namespace qxtest
