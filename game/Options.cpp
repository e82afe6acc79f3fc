#include "game/Options.h"

#include <limits>
#include <string>
#include <vector>

namespace {

const int MAX_PORT = 65535;
const char* const PORT_WANTED = "a port from 1 to 65535";
const char* const COUNT_WANTED = "a whole number above 0";

// One option of ours. `seen` runs whenever the option is given; `take` stores its value and
// says whether the value was usable. A flag has no `take`.
struct Rule {
  std::string name;
  std::string value;  // the value's name in the help; empty for a flag
  std::string wants;  // what an error says the value must be
  bool optional;      // the value may be left out
  std::string help;
  void (*seen)(Options&);
  bool (*take)(Options&, const std::string&);
};

// Decimal digits only (no sign, no spaces, nothing after them) making a number from `low` to
// `high`. Stops at the first digit past `high`, so a long run of digits cannot overflow.
bool readNumber(const std::string& text, int low, int high, int* p_value) {
  if (text.empty()) return false;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > high) return false;
  }
  if (value < low) return false;
  *p_value = static_cast<int>(value);
  return true;
}

bool readCount(const std::string& text, int* p_value) {
  return readNumber(text, 1, std::numeric_limits<int>::max(), p_value);
}

// Four dotted numbers from 0 to 255, written as the network manager's listen() accepts them:
// no leading zeros, nothing else.
bool isIpv4(const std::string& text) {
  int fields = 0;
  size_t start = 0;
  for (;;) {
    size_t dot = text.find('.', start);
    std::string field = text.substr(start, dot == std::string::npos ? dot : dot - start);
    int unused;
    if ((field.size() > 1 && field[0] == '0') || !readNumber(field, 0, 255, &unused)) return false;
    fields++;
    if (dot == std::string::npos) return fields == 4;
    start = dot + 1;
  }
}

const std::vector<Rule>& rules() {
  static const std::vector<Rule> RULES = {
      {"--help", "", "", false, "print this list and end", [](Options& o) { o.help = true; },
       nullptr},
      {"--demo", "", "", false, "the autopilot plays one game, then the program ends",
       [](Options& o) { o.demo = true; }, nullptr},
      {"--idle-steps", "N", COUNT_WANTED, false,
       "quiet steps on the start screen before the autopilot's demo (" +
           std::to_string(DEFAULT_IDLE_STEPS) + ")",
       nullptr, [](Options& o, const std::string& v) { return readCount(v, &o.idle_steps); }},
      {"--record", "DIR", "a folder", false, "save frames as PNG files in the folder DIR", nullptr,
       [](Options& o, const std::string& v) {
         o.record_folder = v;
         return !v.empty();
       }},
      {"--record-every", "N", COUNT_WANTED, false,
       "with --record: save every Nth frame (" + std::to_string(Options().record_every) + ")",
       nullptr, [](Options& o, const std::string& v) { return readCount(v, &o.record_every); }},
      {"--record-pairs", "", "", false, "with --record: save the frame before each as well",
       [](Options& o) { o.record_pairs = true; }, nullptr},
      {"--record-cells", "", "", false,
       "with --record: save each frame's cells (characters and colours) as text instead",
       [](Options& o) { o.record_cells = true; }, nullptr},
      {"--serve", "[PORT]", PORT_WANTED, true,
       "play, and let up to three watchers see the game on PORT (" +
           std::to_string(DEFAULT_SERVE_PORT) + ")",
       [](Options& o) {
         o.serve = true;
         o.serve_port = DEFAULT_SERVE_PORT;
       },
       [](Options& o, const std::string& v) { return readNumber(v, 1, MAX_PORT, &o.serve_port); }},
      {"--serve-address", "ADDRESS", "an IPv4 address such as 127.0.0.1", false,
       "with --serve: the IPv4 address to listen on (" + Options().serve_address + ")", nullptr,
       [](Options& o, const std::string& v) {
         o.serve_address = v;
         return isIpv4(v);
       }},
      {"--terminal", "", "", false,
       "show the game in this text terminal instead of a window (also without a display)",
       [](Options& o) { o.terminal = true; }, nullptr},
      {"--save-replay", "FILE", "a file name", false,
       "save the game (the player's or the autopilot's) as a replay in FILE", nullptr,
       [](Options& o, const std::string& v) {
         o.save_replay = v;
         return !v.empty();
       }},
      {"--replay", "FILE", "a file name", false,
       "play the replay in FILE (Q stops it; other keys and the mouse are ignored)", nullptr,
       [](Options& o, const std::string& v) {
         o.replay = v;
         return !v.empty();
       }},
      {"--watch", "HOST:PORT", std::string("HOST:PORT with ") + PORT_WANTED, false,
       "show the game served at HOST:PORT; Q closes it", nullptr,
       [](Options& o, const std::string& v) {
         o.watch = v;
         std::string host;
         int port;
         return splitHostAndPort(v, &host, &port);
       }},
  };
  return RULES;
}

const Rule* ruleNamed(const std::string& name) {
  for (const Rule& rule : rules())
    if (rule.name == name) return &rule;
  return nullptr;
}

// A word that starts another option (ours or not) is never taken as a value.
bool isOption(const std::string& word) {
  return word.rfind("--", 0) == 0;
}

}  // namespace

// The host is only looked up when the game is watched.
bool splitHostAndPort(const std::string& text, std::string* p_host, int* p_port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  *p_host = text.substr(0, colon);
  return readNumber(text.substr(colon + 1), 1, MAX_PORT, p_port);
}

OptionsRead readOptions(int argc, const char* const* argv) {
  OptionsRead read;
  for (int i = 1; i < argc; i++) {
    const Rule* p_rule = ruleNamed(argv[i]);
    if (p_rule == nullptr) continue;
    if (p_rule->seen != nullptr) p_rule->seen(read.options);
    if (p_rule->take == nullptr) continue;
    if (i + 1 >= argc || isOption(argv[i + 1])) {
      if (!p_rule->optional && read.error.empty())
        read.error = p_rule->name + " is missing its value (" + p_rule->wants + ")";
      continue;
    }
    i++;
    if (!p_rule->take(read.options, argv[i]) && read.error.empty())
      read.error = p_rule->name + " wants " + p_rule->wants + ", not '" + argv[i] + "'";
  }
  // A replay's game is the recorded one: saving it again would save no input.
  if (read.error.empty() && !read.options.replay.empty() && !read.options.save_replay.empty())
    read.error = "--replay and --save-replay cannot be used together";
  if (read.error.empty() && !read.options.replay.empty() && !read.options.watch.empty())
    read.error = "--replay and --watch cannot be used together";
  // Asking for the list is answered even when the rest of the line is wrong.
  if (read.options.help) read.error.clear();
  return read;
}

std::string optionsHelp() {
  const size_t column = 28;
  std::string text =
      "usage: halvorn [OPTION]...\n"
      "Plays Halvorn in a window. Arguments that are not these options are ignored.\n";
  for (const Rule& rule : rules()) {
    std::string usage = "  " + rule.name + (rule.value.empty() ? "" : " " + rule.value);
    usage.append(usage.size() < column ? column - usage.size() : 1, ' ');
    text += usage + rule.help + "\n";
  }
  return text;
}
