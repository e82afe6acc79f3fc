// The engine's settings, with built-in defaults, loaded once from the configuration file at
// the very start of the game manager's start-up. Everything else only reads them.
#pragma once

#include <string>

namespace qx {

class Config {
 public:
  static Config& getInstance();
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  // Applies the settings of `text`, a list of "key:value" entries separated by commas; an
  // empty text means the configuration file's text (readConfig()).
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
  std::string getFontFile() const { return m_font_file; }
  std::string getLogFile() const { return m_logfile; }
  int getRandomSeed() const { return m_random_seed; }
  bool getNetworking() const { return m_networking; }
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
  std::string m_font_file;
  std::string m_logfile;
  int m_random_seed;
  bool m_networking;
  int m_quadtree_threshold;
  int m_quadtree_depth;
  int m_grid_width;
  int m_grid_height;
  bool m_signals;
};

}  // namespace qx
