// The engine's settings, with built-in defaults, loaded once from the configuration file at
// the very start of the game manager's start-up. Everything else only reads them.
#pragma once

#include <string>

namespace qx {

// The largest values that can work; loadConfig() refuses a value outside them with a warning
// and keeps the setting it had. A frame of a second is already no game at all, and a longer
// one would only delay the end of the loop.
const int FRAME_TIME_MAX = 1000;
// Window sides in pixels: 0 (the desktop's size) or up to a side that holds the largest
// screens in use (7680 x 4320); a window of 8192 x 8192 already takes about a gigabyte.
const int WINDOW_PIXELS_MAX = 8192;
// Window sides in character cells: from 1 to a number whose per-cell bookkeeping stays small,
// and never more than the side has pixels, so that a cell is at least one pixel.
const int WINDOW_CHARS_MAX = 512;
// Character size relative to the smaller cell side: above 0 and at most this, so that a
// character covers at most 16 cells a side and its size in pixels stays a sane integer.
const float FONT_SCALE_MAX = 16.0f;
// Network limits in bytes: the largest message a peer may send, and the most bytes that may wait
// to go out to one peer; both at most a gigabyte.
const int NETWORK_MAX_MESSAGE_DEFAULT = 1 << 20;
const int NETWORK_MAX_PENDING_DEFAULT = 16 << 20;
const int NETWORK_BYTES_MAX = 1 << 30;
// Times in milliseconds: a peer whose waiting bytes have not moved for network_send_timeout is
// dropped; a watcher that has heard nothing from its server for watch_timeout gives up. At most
// a day.
const int NETWORK_SEND_TIMEOUT_DEFAULT = 5000;
const int WATCH_TIMEOUT_DEFAULT = 30000;
const int TIMEOUT_MAX = 24 * 60 * 60 * 1000;
// The most objects a watcher keeps copies of at once: about one a cell of the default window; a
// served game shows a few dozen.
const int WATCH_MAX_OBJECTS_DEFAULT = 2000;
const int WATCH_MAX_OBJECTS_MAX = 1000000;
// SFML's window style bits: title bar 1, resizable border 2, close button 4, full screen 8.
const int WINDOW_STYLE_MAX = 15;

class Config {
 public:
  static Config& getInstance();
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  // Applies the settings of `text`, a list of "key:value" entries separated by commas; an
  // empty text means the configuration file's text (readConfig()). A number that does not
  // parse, does not fit an int or lies outside the key's limits is refused with a warning.
  void loadConfig(std::string text = "");

  // The text of the file named by QUORVEX_CONFIG, or of "qx-config.txt": every line that is
  // neither empty nor a "#" comment, joined without separator. Empty when it cannot be opened.
  std::string readConfig() const;

  // Writes the configuration block to the log.
  void logConfig() const;

  std::string getConfig() const { return m_config; }
  int getWindowHorizontalPixels() const { return m_window_horizontal_pixels; }
  int getWindowVerticalPixels() const { return m_window_vertical_pixels; }
  int getWindowHorizontalChars() const { return m_window_horizontal_chars; }
  int getWindowVerticalChars() const { return m_window_vertical_chars; }
  int getWindowStyle() const { return m_window_style; }
  int getWindowState() const { return m_window_state; }
  int getWindowBackgroundColor() const { return m_window_background_color; }
  int getFrameTime() const { return m_frame_time; }
  float getFontScale() const { return m_font_scale; }
  std::string getWindowTitle() const { return m_window_title; }
  bool getShowMouse() const { return m_show_mouse; }
  bool getHeadless() const { return m_headless; }
  // Where the game is shown: in a window ("window", the default), or in the text terminal the
  // program runs in ("terminal").
  bool getTerminal() const { return m_terminal; }
  std::string getFontFile() const { return m_font_file; }
  std::string getLogFile() const { return m_logfile; }
  int getRandomSeed() const { return m_random_seed; }
  bool getNetworking() const { return m_networking; }
  // The largest message a connection may send us, in bytes; a larger one closes it.
  int getNetworkMaxMessage() const { return m_network_max_message; }
  // The most bytes waiting to go out on one connection; a peer that lets more pile up is
  // dropped.
  int getNetworkMaxPending() const { return m_network_max_pending; }
  // Milliseconds a peer may leave waiting bytes untaken before it is dropped.
  int getNetworkSendTimeout() const { return m_network_send_timeout; }
  // Milliseconds a watcher waits for its server to say anything before it gives up.
  int getWatchTimeout() const { return m_watch_timeout; }
  // The most objects a watcher mirrors at once; further ones are refused.
  int getWatchMaxObjects() const { return m_watch_max_objects; }
  int getQuadtreeThreshold() const { return m_quadtree_threshold; }
  int getQuadtreeDepth() const { return m_quadtree_depth; }
  int getGridWidth() const { return m_grid_width; }
  int getGridHeight() const { return m_grid_height; }
  bool getSignals() const { return m_signals; }

 private:
  Config();

  std::string m_config;
  int m_window_horizontal_pixels;
  int m_window_vertical_pixels;
  int m_window_horizontal_chars;
  int m_window_vertical_chars;
  int m_window_style;
  int m_window_state;
  int m_window_background_color;
  int m_frame_time;
  float m_font_scale;
  std::string m_window_title;
  bool m_show_mouse;
  bool m_headless;
  bool m_terminal = false;
  std::string m_font_file;
  std::string m_logfile;
  int m_random_seed;
  bool m_networking;
  int m_network_max_message;
  int m_network_max_pending;
  int m_network_send_timeout;
  int m_watch_timeout;
  int m_watch_max_objects;
  int m_quadtree_threshold;
  int m_quadtree_depth;
  int m_grid_width;
  int m_grid_height;
  bool m_signals;
};

}  // namespace qx
