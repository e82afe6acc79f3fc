// The configuration's text: a file's lines as readConfig() gives them, then every value read
// from it by loadConfig() and, on the raw text, by match() for a key taken from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/Config.h"
#include "engine/core/utility.h"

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
  config.loadConfig();
  // The key: the input's first line, matched against the rest.
  std::size_t newline = text.find('\n');
  std::string key = newline == std::string::npos ? text : text.substr(0, newline);
  qx::match(newline == std::string::npos ? "" : text.substr(newline + 1), key);
  return 0;
}
