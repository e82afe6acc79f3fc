#include "engine/core/Config.h"

#include <cstdlib>
#include <fstream>

#include "engine/core/LogManager.h"
#include "engine/core/utility.h"
#include "engine/display/Color.h"
#include "engine/events/Event.h"

namespace qx {

namespace {

const char* boolText(bool value) {
  return value ? "true" : "false";
}

// Each setter is handed the key's value only when it is present and not empty.
void setInt(const std::string& value, int& setting) {
  setting = std::atoi(value.c_str());
}
void setBool(const std::string& value, bool& setting) {
  setting = value == "true";
}

void setColor(const std::string& value, int& setting) {
  int color = colorFromWord(value);
  if (color >= 0) {
    setting = color;
    return;
  }
  LogManager::getInstance().writeLog("loadConfig(): Unsupported window color '%s'", value.c_str());
}

void setStyle(const std::string& value, int& setting) {
  if (value == "none") {
    setting = 0;
    return;
  }
  int style = std::atoi(value.c_str());
  if (style == 0) {
    LogManager::getInstance().writeLog("loadConfig(): Unsupported window style '%s'",
                                       value.c_str());
    return;
  }
  setting = style;
}

void setState(const std::string& value, int& setting) {
  if (value == "fullscreen") {
    setting = 1;
  } else if (value == "default") {
    setting = 0;
  } else {
    LogManager::getInstance().writeLog("loadConfig(): Unsupported window state '%s'",
                                       value.c_str());
  }
}

}  // namespace

Config::Config()
    : m_window_horizontal_pixels(1024),
      m_window_vertical_pixels(768),
      m_window_horizontal_chars(80),
      m_window_vertical_chars(24),
      m_window_style(5),
      m_window_state(0),
      m_window_background_color(0),
      m_frame_time(33),
      m_font_scale(2.0f),
      m_window_title(WINDOW_TITLE_DEFAULT),
      m_show_mouse(false),
      m_headless(false),
      m_font_file(FONT_FILE_DEFAULT),
      m_logfile(LOGFILE_DEFAULT),
      m_random_seed(0),
      m_networking(true),
      m_quadtree_threshold(1),
      m_quadtree_depth(10),
      m_grid_width(20),
      m_grid_height(8),
      m_signals(true) {}

Config& Config::getInstance() {
  static Config instance;
  return instance;
}

std::string Config::readConfig() const {
  const char* p_env = std::getenv("QUORVEX_CONFIG");
  std::string name = p_env ? p_env : CONFIG_FILE_DEFAULT;
  std::ifstream file(name);
  if (!file.is_open()) {
    LogManager::getInstance().writeLog(
        1, "Config::readConfig(): Cannot open Quorvex configuration file '%s'.", name.c_str());
    return "";
  }
  std::string text;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    text += line;
  }
  return text;
}

void Config::loadConfig(std::string text) {
  if (text.empty()) text = readConfig();
  m_config = text;

  // Keys in the order they are looked up; the first lookup parses the text, the rest reuse it.
  struct Key {
    const char* name;
    void (*apply)(Config&, const std::string&);
  };
  static const Key KEYS[] = {
      {"frame_time", [](Config& c, const std::string& v) { setInt(v, c.m_frame_time); }},
      {"font_scale",
       [](Config& c, const std::string& v) {
         c.m_font_scale = static_cast<float>(std::atof(v.c_str()));
       }},
      {"window_horizontal_pixels",
       [](Config& c, const std::string& v) { setInt(v, c.m_window_horizontal_pixels); }},
      {"window_vertical_pixels",
       [](Config& c, const std::string& v) { setInt(v, c.m_window_vertical_pixels); }},
      {"window_horizontal_chars",
       [](Config& c, const std::string& v) { setInt(v, c.m_window_horizontal_chars); }},
      {"window_vertical_chars",
       [](Config& c, const std::string& v) { setInt(v, c.m_window_vertical_chars); }},
      {"window_background_color",
       [](Config& c, const std::string& v) { setColor(v, c.m_window_background_color); }},
      {"window_style", [](Config& c, const std::string& v) { setStyle(v, c.m_window_style); }},
      {"window_state", [](Config& c, const std::string& v) { setState(v, c.m_window_state); }},
      {"window_title", [](Config& c, const std::string& v) { c.m_window_title = v; }},
      {"show_mouse", [](Config& c, const std::string& v) { setBool(v, c.m_show_mouse); }},
      {"headless", [](Config& c, const std::string& v) { setBool(v, c.m_headless); }},
      {"font_file", [](Config& c, const std::string& v) { c.m_font_file = v; }},
      {"logfile", [](Config& c, const std::string& v) { c.m_logfile = v; }},
      {"random_seed", [](Config& c, const std::string& v) { setInt(v, c.m_random_seed); }},
      {"networking", [](Config& c, const std::string& v) { setBool(v, c.m_networking); }},
      {"grid_width", [](Config& c, const std::string& v) { setInt(v, c.m_grid_width); }},
      {"grid_height", [](Config& c, const std::string& v) { setInt(v, c.m_grid_height); }},
      {"quadtree_depth", [](Config& c, const std::string& v) { setInt(v, c.m_quadtree_depth); }},
      {"quadtree_threshold",
       [](Config& c, const std::string& v) { setInt(v, c.m_quadtree_threshold); }},
      {"signals", [](Config& c, const std::string& v) { setBool(v, c.m_signals); }},
  };
  bool first = true;
  for (const Key& key : KEYS) {
    std::string value = match(first ? text : "", key.name);
    first = false;
    if (!value.empty()) key.apply(*this, value);
  }
}

void Config::logConfig() const {
  const LogManager& log = LogManager::getInstance();
  log.writeLog(1, "-----------------------------------");
  log.writeLog(1, "Quorvex configuration:");
  log.writeLog(1, "  Window horizontal pixels: %d", m_window_horizontal_pixels);
  log.writeLog(1, "  Window vertical pixels: %d", m_window_vertical_pixels);
  log.writeLog(1, "  Window horizontal characters: %d", m_window_horizontal_chars);
  log.writeLog(1, "  Window vertical characters: %d", m_window_vertical_chars);
  log.writeLog(1, "  Window background color: %d", m_window_background_color);
  log.writeLog(1, "  Frame time: %d", m_frame_time);
  log.writeLog(1, "  Window style: %d", m_window_style);
  log.writeLog(1, "  Window state: %s", m_window_state != 0 ? "fullscreen" : "default");
  log.writeLog(1, "  Window title: %s", m_window_title.c_str());
  log.writeLog(1, "  Show mouse: %s", boolText(m_show_mouse));
  log.writeLog(1, "  Headless: %s", boolText(m_headless));
  log.writeLog(1, "  Font file: %s", m_font_file.c_str());
  log.writeLog(1, "  Log file: %s", m_logfile.c_str());
  log.writeLog(1, "  Random seed: %d", m_random_seed);
  log.writeLog(1, "  Networking: %s", boolText(m_networking));
  log.writeLog(1, "  Scene graph: grid");
  log.writeLog(1, "  Grid width: %d", m_grid_width);
  log.writeLog(1, "  Grid height: %d", m_grid_height);
  log.writeLog(1, "-----------------------------------");
}

}  // namespace qx
