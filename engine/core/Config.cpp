/*
 * Turns configuration text into the engine's settings, starting from defaults set in the
 * constructor. loadConfig() takes text from its caller or from readConfig(), looks up each known
 * key in a table and hands a value it finds to a small setter, which stores it or logs why the old
 * setting stays. The window's characters and pixels depend on each other, so keepCellsWhole()
 * judges them only after the whole table has run. Settings live in the one shared instance and are
 * not reset between loads, so a key that a later text lacks keeps its earlier value.
 */
#include "engine/core/Config.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "engine/core/Color.h"
#include "engine/core/LogManager.h"
#include "engine/core/utility.h"

namespace qx {

namespace {

const char* boolText(bool value) {
  return value ? "true" : "false";
}

// Only logs. The caller must leave the setting alone or put the old value back itself, and passes
// as `kept` the value that stays in force.
void refuse(const char* key, const std::string& value, const std::string& allowed,
            const std::string& kept) {
  logger().writeLog("Config::loadConfig(): Warning! %s '%s' refused (must be %s); keeping %s.", key,
                    value.c_str(), allowed.c_str(), kept.c_str());
}

// What a number is allowed to be, in the words of the warning.
std::string allowedText(int min, int max) {
  // setInt() marks an open end with INT_MIN or INT_MAX, and that end is left out of the wording.
  // With both ends open no int is out of range, so this is not reached for such a key.
  if (min == INT_MIN) return "at most " + std::to_string(max);
  if (max == INT_MAX) return "at least " + std::to_string(min);
  return "from " + std::to_string(min) + " to " + std::to_string(max);
}

// TOO_LARGE covers numbers too far below zero as well as too far above it. The two failures stay
// apart so that the warning can say which one happened.
enum class Parsed { NUMBER, NOT_A_NUMBER, TOO_LARGE };

// Reads a number as atoi() does (a sign, then digits; anything after the digits is ignored,
// which is what a value that runs on into the next line gives), but tells a value without
// digits, or one beyond an int, from a number instead of turning it into 0 or a wrapped value.
Parsed parseInt(const std::string& text, int& number) {
  // `number` is written only when the result is NUMBER, so after a failure the caller still has
  // what it put there. Blanks are not skipped: text that starts with a space counts as having no
  // digits.
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The cast matters because isdigit() is undefined for a negative char, which a byte above 127
  // can be.
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
    return Parsed::NOT_A_NUMBER;
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); i++) {
    value = value * 10 + (text[i] - '0');
    // Tested after every digit, so the long long can't overflow however long the text is:
    // 99999999999 stops at its tenth digit. The limit here is 2147483648, one more than INT_MAX,
    // because with a minus sign that is exactly INT_MIN.
    if (value > -static_cast<long long>(INT_MIN)) return Parsed::TOO_LARGE;
  }
  if (negative) value = -value;
  // Catches the one value the loop lets through that doesn't fit without a minus sign: 2147483648.
  if (value > INT_MAX) return Parsed::TOO_LARGE;
  number = static_cast<int>(value);
  return Parsed::NUMBER;
}

// Each setter is handed the key's value only when it is present and not empty.
void setInt(const char* key, const std::string& value, int& setting, int min = INT_MIN,
            int max = INT_MAX) {
  int number = 0;
  Parsed parsed = parseInt(value, number);
  if (parsed == Parsed::NUMBER && number >= min && number <= max) {
    setting = number;
    return;
  }
  // The parse result is asked before the range, since `number` is still 0 when parsing failed and
  // says nothing about the limits.
  std::string allowed = parsed == Parsed::NOT_A_NUMBER ? "a number"
                        : parsed == Parsed::TOO_LARGE  ? "a number that fits an int"
                                                       : allowedText(min, max);
  refuse(key, value, allowed, std::to_string(setting));
}

// Only the exact word "true" switches a setting on. Everything else, "True" and "1" included,
// switches it off without a warning, even where the default is on.
void setBool(const std::string& value, bool& setting) {
  setting = value == "true";
}

// Read as atof() reads it, but kept only when it is a number above 0 and at most the maximum:
// no infinity, no NaN, nothing that turns into 0 as a float.
void setFontScale(const std::string& value, float& setting) {
  const char* p_begin = value.c_str();
  char* p_end = nullptr;
  double number = std::strtod(p_begin, &p_end);
  // strtod() leaves p_end at the start when it converts nothing. NaN fails each comparison and
  // infinity fails the maximum. A value such as 1e-60 is above 0 as a double but becomes 0 as a
  // float, hence the last test.
  bool valid =
      p_end != p_begin && number > 0 && number <= FONT_SCALE_MAX && static_cast<float>(number) > 0;
  if (valid) {
    setting = static_cast<float>(number);
    return;
  }
  refuse("font_scale", value, "a number above 0 and at most " + toString(FONT_SCALE_MAX),
         toString(setting));
}

void setColor(const std::string& value, int& setting) {
  int color = colorFromWord(value);
  // Black is colour 0, so the test has to let 0 through; only -1 means an unknown word.
  if (color >= 0) {
    setting = color;
    return;
  }
  logger().writeLog("loadConfig(): Unsupported window color '%s'", value.c_str());
}

// "none" is the one way to ask for style 0. Other values are a sum of style bits from 1 to 15; 5,
// for example, is title bar 1 plus close button 4.
void setStyle(const std::string& value, int& setting) {
  if (value == "none") {
    setting = 0;
    return;
  }
  int style = 0;
  Parsed parsed = parseInt(value, style);
  // A written "0" ends here together with words that aren't numbers. TOO_LARGE also leaves `style`
  // at 0, but has to go on to the range warning below, so the parse result is checked along with
  // the zero.
  if (parsed == Parsed::NOT_A_NUMBER || (parsed == Parsed::NUMBER && style == 0)) {
    logger().writeLog("loadConfig(): Unsupported window style '%s'", value.c_str());
    return;
  }
  // Bits beyond SFML's four mean nothing; a negative number would be every bit at once.
  if (parsed == Parsed::TOO_LARGE || style < 1 || style > WINDOW_STYLE_MAX) {
    refuse("window_style", value, "none or a number " + allowedText(1, WINDOW_STYLE_MAX),
           std::to_string(setting));
    return;
  }
  setting = style;
}

// An unknown word leaves the state as it was.
void setState(const std::string& value, int& setting) {
  if (value == "fullscreen") {
    setting = 1;
  } else if (value == "default") {
    setting = 0;
  } else {
    logger().writeLog("loadConfig(): Unsupported window state '%s'", value.c_str());
  }
}

// One side of the window: its cells must be at least a pixel wide, so the characters may not
// outnumber the pixels (0 pixels, the desktop's size, is judged when the window is made). The
// characters are refused first when they changed; if the pixels still fall short, they are
// refused too, which brings back the pair the side had before.
void keepCellsWhole(const char* chars_key, int& chars, int previous_chars, const char* pixels_key,
                    int& pixels, int previous_pixels) {
  // Relies on the previous pair having fitted, as the defaults do (80 characters in 1024 pixels,
  // 24 in 768); otherwise going back to it would not help. From 80 and 1024, a request for 200
  // characters in 100 pixels drops only the characters, giving 80 in 100. A request for 100
  // characters in 50 pixels drops both, since 80 still exceeds 50.
  if (pixels == 0 || chars <= pixels) return;
  if (chars != previous_chars) {
    refuse(chars_key, std::to_string(chars),
           std::string("at most ") + pixels_key + ", " + std::to_string(pixels),
           std::to_string(previous_chars));
    // Restored after the warning, which quotes the refused number from `chars` itself.
    chars = previous_chars;
  }
  if (pixels == 0 || chars <= pixels) return;
  refuse(pixels_key, std::to_string(pixels),
         std::string("0 or at least ") + chars_key + ", " + std::to_string(chars),
         std::to_string(previous_pixels));
  pixels = previous_pixels;
}

}  // namespace

// These values hold until loadConfig() replaces them, and stay for good where a key is absent or
// refused. The terminal switch gets its default in the class definition instead.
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
      m_network_max_message(NETWORK_MAX_MESSAGE_DEFAULT),
      m_network_max_pending(NETWORK_MAX_PENDING_DEFAULT),
      m_network_send_timeout(NETWORK_SEND_TIMEOUT_DEFAULT),
      m_watch_timeout(WATCH_TIMEOUT_DEFAULT),
      m_watch_max_objects(WATCH_MAX_OBJECTS_DEFAULT),
      m_quadtree_threshold(1),
      m_quadtree_depth(10),
      m_grid_width(20),
      m_grid_height(8),
      m_signals(true) {}

// The instance is built on the first call, and the language guarantees that this happens once even
// if threads race for it.
Config& Config::getInstance() {
  static Config instance;
  return instance;
}

std::string Config::readConfig() const {
  // The default name is used only when the variable is unset. A variable set to an empty string is
  // taken as the file name, and opening it fails.
  const char* p_env = std::getenv("QUORVEX_CONFIG");
  std::string name = p_env ? p_env : CONFIG_FILE_DEFAULT;
  std::ifstream file(name);
  if (!file.is_open()) {
    logger().writeLog(1, "Config::readConfig(): Cannot open Quorvex configuration file '%s'.",
                      name.c_str());
    return "";
  }
  std::string text;
  std::string line;
  while (std::getline(file, line)) {
    // getline() removes only the newline, so a file with Windows line ends would leave a carriage
    // return inside the joined text. It goes before the empty-line test so that blank lines of
    // such a file are skipped too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A "#" marks a comment only as the very first character; after a space or a value it is
    // ordinary text.
    if (line.empty() || line[0] == '#') continue;
    // Nothing is put between the lines, so each entry must bring its own comma: "frame_time:33"
    // above "grid_width:20" would become "frame_time:33grid_width:20".
    text += line;
  }
  return text;
}

void Config::loadConfig(std::string text) {
  if (text.empty()) text = readConfig();
  // Keeps the text as it was given, refused entries included, so getConfig() can differ from the
  // settings in force.
  m_config = text;

  // Keys in the order they are looked up; the first lookup parses the text, the rest reuse it.
  struct Key {
    const char* name;
    // A plain function pointer, which works because the lambdas capture nothing. They may touch
    // private members because they are written inside a member function, so the table can't simply
    // move out of it.
    void (*apply)(Config&, const std::string&);
  };
  // Warnings come out in the order of this table, whatever the order in the text.
  static const Key KEYS[] = {
      {"frame_time",
       [](Config& c, const std::string& v) {
         // No lower limit is given, so the warning for a frame time of 5000 reads "at most 1000".
         setInt("frame_time", v, c.m_frame_time, INT_MIN, FRAME_TIME_MAX);
       }},
      {"font_scale", [](Config& c, const std::string& v) { setFontScale(v, c.m_font_scale); }},
      {"window_horizontal_pixels",
       [](Config& c, const std::string& v) {
         setInt("window_horizontal_pixels", v, c.m_window_horizontal_pixels, 0, WINDOW_PIXELS_MAX);
       }},
      {"window_vertical_pixels",
       [](Config& c, const std::string& v) {
         setInt("window_vertical_pixels", v, c.m_window_vertical_pixels, 0, WINDOW_PIXELS_MAX);
       }},
      {"window_horizontal_chars",
       [](Config& c, const std::string& v) {
         setInt("window_horizontal_chars", v, c.m_window_horizontal_chars, 1, WINDOW_CHARS_MAX);
       }},
      {"window_vertical_chars",
       [](Config& c, const std::string& v) {
         setInt("window_vertical_chars", v, c.m_window_vertical_chars, 1, WINDOW_CHARS_MAX);
       }},
      {"window_background_color",
       [](Config& c, const std::string& v) { setColor(v, c.m_window_background_color); }},
      {"window_style", [](Config& c, const std::string& v) { setStyle(v, c.m_window_style); }},
      {"window_state", [](Config& c, const std::string& v) { setState(v, c.m_window_state); }},
      {"window_title", [](Config& c, const std::string& v) { c.m_window_title = v; }},
      {"show_mouse", [](Config& c, const std::string& v) { setBool(v, c.m_show_mouse); }},
      {"headless", [](Config& c, const std::string& v) { setBool(v, c.m_headless); }},
      {"display",
       [](Config& c, const std::string& v) {
         // Compared exactly, and unlike the on-off settings a wrong word is refused rather than
         // read as the default.
         if (v == "window" || v == "terminal")
           c.m_terminal = v == "terminal";
         else
           refuse("display", v, "window or terminal", c.m_terminal ? "terminal" : "window");
       }},
      {"font_file", [](Config& c, const std::string& v) { c.m_font_file = v; }},
      {"logfile", [](Config& c, const std::string& v) { c.m_logfile = v; }},
      {"random_seed",
       [](Config& c, const std::string& v) { setInt("random_seed", v, c.m_random_seed); }},
      {"networking", [](Config& c, const std::string& v) { setBool(v, c.m_networking); }},
      {"network_max_message",
       [](Config& c, const std::string& v) {
         setInt("network_max_message", v, c.m_network_max_message, 1, NETWORK_BYTES_MAX);
       }},
      {"network_max_pending",
       [](Config& c, const std::string& v) {
         setInt("network_max_pending", v, c.m_network_max_pending, 1, NETWORK_BYTES_MAX);
       }},
      {"network_send_timeout",
       [](Config& c, const std::string& v) {
         setInt("network_send_timeout", v, c.m_network_send_timeout, 1, TIMEOUT_MAX);
       }},
      {"watch_timeout",
       [](Config& c, const std::string& v) {
         setInt("watch_timeout", v, c.m_watch_timeout, 1, TIMEOUT_MAX);
       }},
      {"watch_max_objects",
       [](Config& c, const std::string& v) {
         setInt("watch_max_objects", v, c.m_watch_max_objects, 1, WATCH_MAX_OBJECTS_MAX);
       }},
      // The scene grid divides by its cell sizes.
      {"grid_width",
       [](Config& c, const std::string& v) { setInt("grid_width", v, c.m_grid_width, 1); }},
      {"grid_height",
       [](Config& c, const std::string& v) { setInt("grid_height", v, c.m_grid_height, 1); }},
      {"quadtree_depth",
       [](Config& c, const std::string& v) { setInt("quadtree_depth", v, c.m_quadtree_depth); }},
      {"quadtree_threshold",
       [](Config& c,
          const std::string& v) { setInt("quadtree_threshold", v, c.m_quadtree_threshold); }},
      {"signals", [](Config& c, const std::string& v) { setBool(v, c.m_signals); }},
  };
  // Taken before any key is applied, because keepCellsWhole() needs to know both which numbers
  // this text changed and what to go back to.
  const int previous_h_chars = m_window_horizontal_chars;
  const int previous_v_chars = m_window_vertical_chars;
  const int previous_h_pixels = m_window_horizontal_pixels;
  const int previous_v_pixels = m_window_vertical_pixels;
  bool first = true;
  for (const Key& key : KEYS) {
    std::string value = match(first ? text : "", key.name);
    first = false;
    // An absent key and a key with an empty value look the same here, so an entry such as
    // "window_title:" can't clear a setting.
    if (!value.empty()) key.apply(*this, value);
  }
  // Checked once both numbers of a side are final. Checking inside the loop would set new pixels
  // against old characters and refuse a pair that fits, such as 40 characters in 60 pixels, where
  // the old 80 would not.
  keepCellsWhole("window_horizontal_chars", m_window_horizontal_chars, previous_h_chars,
                 "window_horizontal_pixels", m_window_horizontal_pixels, previous_h_pixels);
  keepCellsWhole("window_vertical_chars", m_window_vertical_chars, previous_v_chars,
                 "window_vertical_pixels", m_window_vertical_pixels, previous_v_pixels);
}

// Shows the settings in force, after refusals. The list is partial: font scale, the choice of
// window or terminal, the network and watch limits, the quadtree numbers and the signals switch
// are not in it.
void Config::logConfig() const {
  const LogManager& log = logger();
  log.writeLog(LOG_PROGRESS, "-----------------------------------");
  log.writeLog(LOG_PROGRESS, "Quorvex configuration:");
  log.writeLog(LOG_PROGRESS, "  Window horizontal pixels: %d", m_window_horizontal_pixels);
  log.writeLog(LOG_PROGRESS, "  Window vertical pixels: %d", m_window_vertical_pixels);
  log.writeLog(LOG_PROGRESS, "  Window horizontal characters: %d", m_window_horizontal_chars);
  log.writeLog(LOG_PROGRESS, "  Window vertical characters: %d", m_window_vertical_chars);
  // Printed as the colour's number, 0 for black, not as its name.
  log.writeLog(LOG_PROGRESS, "  Window background color: %d", m_window_background_color);
  log.writeLog(LOG_PROGRESS, "  Frame time: %d", m_frame_time);
  log.writeLog(LOG_PROGRESS, "  Window style: %d", m_window_style);
  log.writeLog(LOG_PROGRESS, "  Window state: %s", m_window_state != 0 ? "fullscreen" : "default");
  log.writeLog(LOG_PROGRESS, "  Window title: %s", m_window_title.c_str());
  log.writeLog(LOG_PROGRESS, "  Show mouse: %s", boolText(m_show_mouse));
  log.writeLog(LOG_PROGRESS, "  Headless: %s", boolText(m_headless));
  log.writeLog(LOG_PROGRESS, "  Font file: %s", m_font_file.c_str());
  log.writeLog(LOG_PROGRESS, "  Log file: %s", m_logfile.c_str());
  log.writeLog(LOG_PROGRESS, "  Random seed: %d", m_random_seed);
  log.writeLog(LOG_PROGRESS, "  Networking: %s", boolText(m_networking));
  // Fixed text that doesn't depend on a setting.
  log.writeLog(LOG_PROGRESS, "  Scene graph: grid");
  log.writeLog(LOG_PROGRESS, "  Grid width: %d", m_grid_width);
  log.writeLog(LOG_PROGRESS, "  Grid height: %d", m_grid_height);
  log.writeLog(LOG_PROGRESS, "-----------------------------------");
}

}  // namespace qx
