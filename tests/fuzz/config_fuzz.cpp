// The configuration's text, written as the file and loaded. Whatever the file holds, every
// setting stays within the limits its readers rely on, a number is taken exactly when it is
// one within its key's limits (else the setting keeps what it had), and match() agrees with a
// plain reading of its rules for a key taken from the input's first line.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/utility.h"

namespace {

void check(bool holds, const char* what, const std::string& detail = "") {
  if (holds) return;
  std::fprintf(stderr, "config_fuzz: %s %s\n", what, detail.c_str());
  std::abort();
}

// The settings a load may change, read through the accessors.
struct Settings {
  int frame_time, h_pixels, v_pixels, h_chars, v_chars, style, state, color, seed, grid_w,
      grid_h, q_depth, q_threshold;
  float font_scale;
};

Settings read(const qx::Config& c) {
  return {c.getFrameTime(),         c.getWindowHorizontalPixels(),
          c.getWindowVerticalPixels(), c.getWindowHorizontalChars(),
          c.getWindowVerticalChars(), c.getWindowStyle(),
          c.getWindowState(),       c.getWindowBackgroundColor(),
          c.getRandomSeed(),        c.getGridWidth(),
          c.getGridHeight(),        c.getQuadtreeDepth(),
          c.getQuadtreeThreshold(), c.getFontScale()};
}

// A number as the standard library reads one: true with the value when the text starts with
// one that fits an int.
bool leadingInt(const std::string& text, long long& number) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  const char* p_begin = text.c_str();
  char* p_end = nullptr;
  errno = 0;
  number = std::strtoll(p_begin, &p_end, 10);
  return p_end != p_begin && errno != ERANGE && number >= INT_MIN && number <= INT_MAX;
}

// What an integer key holds after a load whose value for it was `value`.
void checkInt(const char* key, const std::string& value, int now, int before, long long min,
              long long max) {
  long long number = 0;
  bool taken = !value.empty() && leadingInt(value, number) && number >= min && number <= max;
  std::string detail = std::string(key) + " '" + value + "' gave " + std::to_string(now) +
                       " (before " + std::to_string(before) + ")";
  check(now == (taken ? number : before), "integer setting", detail);
}

void checkLimits(const Settings& s) {
  check(s.frame_time <= qx::FRAME_TIME_MAX, "frame time");
  check(s.h_pixels >= 0 && s.h_pixels <= qx::WINDOW_PIXELS_MAX, "horizontal pixels");
  check(s.v_pixels >= 0 && s.v_pixels <= qx::WINDOW_PIXELS_MAX, "vertical pixels");
  check(s.h_chars >= 1 && s.h_chars <= qx::WINDOW_CHARS_MAX, "horizontal chars");
  check(s.v_chars >= 1 && s.v_chars <= qx::WINDOW_CHARS_MAX, "vertical chars");
  check(s.h_pixels == 0 || s.h_chars <= s.h_pixels, "cells narrower than a pixel");
  check(s.v_pixels == 0 || s.v_chars <= s.v_pixels, "cells lower than a pixel");
  check(std::isfinite(s.font_scale) && s.font_scale > 0 && s.font_scale <= qx::FONT_SCALE_MAX,
        "font scale");
  check(s.style >= 0 && s.style <= qx::WINDOW_STYLE_MAX, "window style");
  check(s.state == 0 || s.state == 1, "window state");
  check(s.color >= 0 && s.color <= 7, "background colour");
  check(s.grid_w >= 1 && s.grid_h >= 1, "grid cells");
}

// match()'s rules read plainly: white space goes, the text ends at a NUL (it is copied as a C
// string), entries are split at commas with empty ones skipped, an entry's pieces at colons
// with empty ones skipped; an entry without pieces ends the list; the first key equal wins.
std::string referenceMatch(const std::string& text, const std::string& key) {
  std::string plain;
  for (unsigned char c : text) {
    if (!std::isspace(c)) plain.push_back(static_cast<char>(c));
  }
  plain = plain.substr(0, plain.find('\0'));
  auto split = [](const std::string& s, char at) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= s.size()) {
      std::size_t end = s.find(at, start);
      if (end == std::string::npos) end = s.size();
      if (end > start) pieces.push_back(s.substr(start, end - start));
      start = end + 1;
    }
    return pieces;
  };
  for (const std::string& entry : split(plain, ',')) {
    std::vector<std::string> pieces = split(entry, ':');
    if (pieces.empty()) break;
    if (pieces[0] == key) return pieces.size() > 1 ? pieces[1] : "";
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    setenv("QUORVEX_CONFIG", "fuzz-config.txt", 1);
    return true;
  }();
  (void)ready;
  std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream file("fuzz-config.txt", std::ios::binary | std::ios::trunc);
    file << text;
  }
  qx::Config& config = qx::Config::getInstance();
  Settings before = read(config);
  config.loadConfig();
  Settings after = read(config);
  checkLimits(after);

  // The values the load saw, looked up again in the entries it parsed. The window's sides
  // also depend on each other, so only their limits are checked above.
  if (!config.getConfig().empty()) {
    checkInt("frame_time", qx::match("", "frame_time"), after.frame_time, before.frame_time,
             INT_MIN, qx::FRAME_TIME_MAX);
    checkInt("random_seed", qx::match("", "random_seed"), after.seed, before.seed, INT_MIN,
             INT_MAX);
    checkInt("grid_width", qx::match("", "grid_width"), after.grid_w, before.grid_w, 1, INT_MAX);
    checkInt("grid_height", qx::match("", "grid_height"), after.grid_h, before.grid_h, 1,
             INT_MAX);
    checkInt("quadtree_depth", qx::match("", "quadtree_depth"), after.q_depth, before.q_depth,
             INT_MIN, INT_MAX);
    std::string scale = qx::match("", "font_scale");
    if (!scale.empty()) {
      char* p_end = nullptr;
      double number = std::strtod(scale.c_str(), &p_end);
      bool taken = p_end != scale.c_str() && number > 0 && number <= qx::FONT_SCALE_MAX &&
                   static_cast<float>(number) > 0;
      check(after.font_scale == (taken ? static_cast<float>(number) : before.font_scale),
            "font scale setting", scale);
    }
  }

  // The key: the input's first line, matched against the rest.
  std::size_t newline = text.find('\n');
  if (newline != std::string::npos && newline + 1 < text.size()) {
    std::string key = text.substr(0, newline);
    std::string rest = text.substr(newline + 1);
    std::string found = qx::match(rest, key);
    check(found == referenceMatch(rest, key), "match", "'" + key + "' gave '" + found + "'");
  }
  return 0;
}
