/*
 * Turns engine values into text, looks up keys in "key:value" lists, checks streams and ranges,
 * and draws random numbers. The lookup strips white space from its text, splits it into a table
 * shared by the whole file, then scans that table for the key. The table outlives the call, which
 * is what lets a later call with empty text search the same entries again.
 */
#include "engine/core/utility.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <sstream>
#include <vector>

#include "engine/core/LogManager.h"

namespace qx {

const char* getTimeString() {
  static char buffer[32];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
    std::snprintf(buffer, sizeof(buffer), "(time error)");
    return buffer;
  }
  std::snprintf(buffer, sizeof(buffer), "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                local.tm_sec);
  return buffer;
}

namespace {

// The entries of the last parsed text.
struct MatchTable {
  // keys[i] and vals[i] belong together. Only the first `count` slots hold parsed entries.
  std::vector<std::string> keys;
  std::vector<std::string> vals;
  int count = 0;
};
MatchTable g_match;

std::string withoutSpace(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (!std::isspace(c)) out.push_back(static_cast<char>(c));
  }
  return out;
}

// Splits `text` into entries and stores their keys and values; false when out of memory.
bool parseEntries(const std::string& text) {
  const LogManager& log = LogManager::getInstance();
  g_match.keys.clear();
  g_match.vals.clear();
  g_match.count = 0;
  // Commas plus one is an upper bound on the entries, so the index below stays in range.
  // "a:1,,b:2" gets three slots but fills two, because strtok_r skips empty pieces.
  int slots = 1;
  for (char c : text) slots += c == ',';
  log.writeLog(LOG_ATTRIBUTES, "match(): number of elements allocated is %d", slots);
  try {
    g_match.keys.assign(slots, std::string());
  } catch (const std::bad_alloc&) {
    log.writeLog("match(): unable to allocate key array!");
    return false;
  }
  try {
    g_match.vals.assign(slots, std::string());
  } catch (const std::bad_alloc&) {
    log.writeLog("match(): unable to allocate val array!");
    g_match.keys.clear();
    return false;
  }
  // strtok_r writes terminators into the text it splits, so it works on a copy. The table holds
  // strings of its own, so the copy can be freed at the end.
  char* p_copy = strdup(text.c_str());
  if (!p_copy) {
    log.writeLog("match(): Unable to call strdup()!");
    return false;
  }
  char* p_entries = nullptr;
  for (char* p_element = strtok_r(p_copy, ",", &p_entries); p_element;
       p_element = strtok_r(nullptr, ",", &p_entries)) {
    log.writeLog(LOG_ATTRIBUTES, "\titem number %d", g_match.count);
    log.writeLog(LOG_PARSER, "\tp_element is '%s' (%p)", p_element, static_cast<void*>(p_element));
    // The split at colons keeps its own position, so it does not disturb the outer walk over the
    // commas. From "a:1:2" it takes key "a" and value "1"; the last piece is not read.
    char* p_pieces = nullptr;
    char* p_token = strtok_r(p_element, ":", &p_pieces);
    log.writeLog(LOG_PARSER, "\ttoken is '%s' (%p)", p_token ? p_token : "(null)",
                 static_cast<void*>(p_token));
    if (!p_token) break;
    g_match.keys[g_match.count] = p_token;
    log.writeLog(LOG_ATTRIBUTES, "\tkey %s", p_token);
    char* p_value = strtok_r(nullptr, ":", &p_pieces);
    g_match.vals[g_match.count] = p_value ? p_value : "";
    log.writeLog(LOG_ATTRIBUTES, "\tval %s", g_match.vals[g_match.count].c_str());
    g_match.count++;
  }
  log.writeLog(LOG_ATTRIBUTES, "match(): parsed.");
  for (int i = 0; i < g_match.count; i++) {
    log.writeLog(LOG_PARSER, "\t%d  %s : %s", i, g_match.keys[i].c_str(), g_match.vals[i].c_str());
  }
  std::free(p_copy);
  return true;
}

}  // namespace

std::string match(std::string text, std::string key) {
  const LogManager& log = LogManager::getInstance();
  log.writeLog(LOG_ATTRIBUTES, "match(\"%s\", \"%s\")", text.c_str(), key.c_str());
  // Text of white space alone is not empty here: it is parsed and leaves the table with no
  // entries. Only the text is stripped, so a key containing white space matches nothing.
  if (!text.empty() && !parseEntries(withoutSpace(text))) return "";
  log.writeLog(LOG_ATTRIBUTES, "match(): Looking for match '%s' among %d items.", key.c_str(),
               g_match.count);
  for (int i = 0; i < g_match.count; i++) {
    log.writeLog(LOG_PARSER, "match(): %d: %s == %s?", i, g_match.keys[i].c_str(), key.c_str());
    if (g_match.keys[i] == key) return g_match.vals[i];
  }
  return "";
}

std::string toString(int i) {
  std::ostringstream out;
  out << i;
  return out.str();
}

std::string toString(float f) {
  std::ostringstream out;
  // 0.5f gives "0.5" and 1234567.0f gives "1.23457e+06".
  out << f;
  return out.str();
}

std::string bitsToString(unsigned int bits) {
  std::string text(32, '0');
  for (int i = 0; i < 32; i++) {
    // Position 0 tests bit 31. For the value 5, bits 2 and 0 set text[29] and text[31].
    if (bits & (1u << (31 - i))) text[i] = '1';
  }
  return text;
}

int checkStream(const char* where, const std::ios& stream) {
  if (stream.good()) return 0;
  // End of file is tested first, so a read that both reached the end and failed is logged as eof.
  if (stream.eof()) {
    LogManager::getInstance().writeLog("%s: Error! Stream eof.", where);
  } else {
    LogManager::getInstance().writeLog("%s: Error! Stream fail.", where);
  }
  return -1;
}

bool valueInRange(float value, float min, float max) {
  // False for any NaN argument, and for every value when min is greater than max.
  return min <= value && value <= max;
}

std::string keyToString(Keyboard::Key key) {
  static const char* const PUNCTUATION[] = {"-", "+", "~", ".", ",", "/", "=", "\\", "*", "'", ";"};
  if (key == Keyboard::SPACE) return " ";
  // The range tests here and below need the enumerators to be consecutive and in the order of the
  // table, the letters and the digits.
  if (key >= Keyboard::MINUS && key <= Keyboard::SEMICOLON)
    return PUNCTUATION[key - Keyboard::MINUS];
  if (key >= Keyboard::A && key <= Keyboard::Z)
    return std::string(1, static_cast<char>('A' + (key - Keyboard::A)));
  if (key >= Keyboard::NUM1 && key <= Keyboard::NUM9)
    return std::string(1, static_cast<char>('1' + (key - Keyboard::NUM1)));
  if (key == Keyboard::NUM0) return "0";
  if (key == Keyboard::LEFTBRACKET) return "[";
  if (key == Keyboard::RIGHTBRACKET) return "]";
  if (key == Keyboard::RESERVED_76) return "`";
  if (key == Keyboard::HYPHEN) return "-";
  return "";
}

std::string solidnessToString(Solidness solidness) {
  switch (solidness) {
    case HARD:
      return "hard";
    case SOFT:
      return "soft";
    case SPECTRAL:
      return "spectral";
  }
  // Reached by a value that is none of the three enumerators.
  return "undefined";
}

int randomNumber() {
  // RAND_MAX is at least 32767, so the remainder can cover the whole range with any standard
  // library.
  return std::rand() % 32768;
}

void seedRandom(unsigned seed) {
  std::srand(seed);
}

}  // namespace qx
