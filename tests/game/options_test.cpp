// Reading the command line: what each usable argument list sets, and the one line each unusable
// one gives (missing values, words that are not numbers, numbers out of range or too long for an
// int, addresses that are not IPv4).
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/Options.h"

namespace {

// Feeds lists of words to readOptions as if typed on a command line and checks what comes back
// against two tables. Rows that should be accepted are compared on the fields listed in describe,
// starting from a default Options; rows that should be refused are compared on the error text
// alone. Both tests go through readWords, which puts a program name in front, and label a failure
// with the row's words through joined.
OptionsRead readWords(const std::vector<std::string>& words) {
  std::vector<const char*> argv = {"halvorn"};
  // The pointers borrow from the strings in words, so the loop variable has to be a reference:
  // with a copy, each pointer would dangle after its turn.
  for (const std::string& word : words) argv.push_back(word.c_str());
  // The count includes the program name, so an empty list is passed as 1. No null pointer is
  // appended after the last word, so the count alone marks the end.
  return readOptions(static_cast<int>(argv.size()), argv.data());
}

// Every field, so that one comparison shows which differ.
std::string describe(const Options& o) {
  // A field added to Options must be added here too, or a wrong value in it goes unnoticed by the
  // usable cases.
  std::ostringstream text;
  text << "help=" << o.help << " demo=" << o.demo << " idle_steps=" << o.idle_steps
       << " record_folder='" << o.record_folder << "' record_every=" << o.record_every
       << " record_pairs=" << o.record_pairs << " serve=" << o.serve
       << " serve_port=" << o.serve_port << " serve_address=" << o.serve_address << " watch='"
       << o.watch << "' save_replay='" << o.save_replay << "' replay='" << o.replay
       << "' terminal=" << o.terminal << " record_cells=" << o.record_cells;
  return text.str();
}

// The quotes keep empty words and spaces visible in a failure message: {"--serve", ""} becomes
// '--serve' ''.
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += "'" + word + "' ";
  return text;
}

struct Usable {
  std::vector<std::string> words;
  // A plain function pointer, so the lambdas in the table cannot capture anything. A row changes
  // only the fields it is about; the rest are thereby expected to keep their defaults.
  void (*expect)(Options&);  // turns the defaults into what the words should give
};

struct Unusable {
  std::vector<std::string> words;
  // The whole message, compared exactly, not a part to search for.
  std::string error;
};

// These beginnings end in "not " so that a row only adds the refused value in single quotes. They
// are std::string because two literals cannot be joined with +.
const std::string PORT_WANTED = "--serve wants a port from 1 to 65535, not ";
const std::string IDLE_WANTED = "--idle-steps wants a whole number above 0, not ";
const std::string ADDRESS_WANTED = "--serve-address wants an IPv4 address such as 127.0.0.1, not ";
const std::string WATCH_WANTED = "--watch wants HOST:PORT with a port from 1 to 65535, not ";

}  // namespace

TEST(Options, UsableArgumentListsSetWhatTheySay) {
  // The rows include the limits of each range: ports 1 and 65535, and 2147483647, the largest
  // 32-bit int. When an option is repeated the last one counts, and leading zeros are read as
  // decimal: "5" then "007" gives 7.
  const std::vector<Usable> cases = {
      {{}, [](Options&) {}},
      // Arguments that are not ours are ignored, wherever they stand.
      {{"--ignored-argument", "stray", "-x", "--demo", "--Demo"},
       [](Options& o) { o.demo = true; }},
      {{"--serve"}, [](Options& o) { o.serve = true; }},
      {{"--serve", "--demo"},
       [](Options& o) {
         // The port is optional: a following word that starts with two dashes is not taken for it,
         // so serve_port keeps its default and --demo still counts.
         o.serve = true;
         o.demo = true;
       }},
      {{"--serve", "--ignored-argument"}, [](Options& o) { o.serve = true; }},
      {{"--serve", "1"},
       [](Options& o) {
         o.serve = true;
         o.serve_port = 1;
       }},
      {{"--serve", "65535", "--serve-address", "0.0.0.0"},
       [](Options& o) {
         o.serve = true;
         o.serve_port = 65535;
         o.serve_address = "0.0.0.0";
       }},
      {{"--serve-address", "192.168.10.255"},
       [](Options& o) { o.serve_address = "192.168.10.255"; }},
      {{"--idle-steps", "1"}, [](Options& o) { o.idle_steps = 1; }},
      {{"--idle-steps", "2147483647"}, [](Options& o) { o.idle_steps = 2147483647; }},
      {{"--idle-steps", "5", "--idle-steps", "007"}, [](Options& o) { o.idle_steps = 7; }},
      {{"--record", "frames", "--record-every", "5", "--record-pairs"},
       [](Options& o) {
         o.record_folder = "frames";
         o.record_every = 5;
         o.record_pairs = true;
       }},
      {{"--record", "-"}, [](Options& o) { o.record_folder = "-"; }},
      {{"--watch", "127.0.0.1:7117"}, [](Options& o) { o.watch = "127.0.0.1:7117"; }},
      {{"--watch", "game.example:1"}, [](Options& o) { o.watch = "game.example:1"; }},
      {{"--demo", "--save-replay", "best.qxr", "--record", "frames"},
       [](Options& o) {
         o.demo = true;
         o.save_replay = "best.qxr";
         o.record_folder = "frames";
       }},
      {{"--terminal", "--watch", "127.0.0.1:7117"},
       [](Options& o) {
         o.terminal = true;
         o.watch = "127.0.0.1:7117";
       }},
      {{"--record", "cells", "--record-cells"},
       [](Options& o) {
         o.record_folder = "cells";
         o.record_cells = true;
       }},
      {{"--replay", "best.qxr", "--serve", "--record", "frames"},
       [](Options& o) {
         // A replay may be served and recorded; the other test has the pairs that --replay
         // refuses, --save-replay and --watch.
         o.replay = "best.qxr";
         o.serve = true;
         o.record_folder = "frames";
       }},
      // Asking for the list is answered even when the rest is wrong.
      {{"--serve", "abc", "--help", "--watch"}, [](Options& o) {
         // Both "abc" as a port and --watch without a value would be errors without --help. The
         // error must stay empty, yet serve is still expected to be set.
         o.help = true;
         o.serve = true;
       }}};
  for (const Usable& usable : cases) {
    OptionsRead read = readWords(usable.words);
    // Made anew for each row, so that no row inherits another's settings.
    Options expected;
    usable.expect(expected);
    EXPECT_EQ(read.error, "") << joined(usable.words);
    EXPECT_EQ(describe(read.options), describe(expected)) << joined(usable.words);
  }
}

TEST(Options, EachUnusableArgumentListGivesOneLineNamingTheOptionAndValue) {
  const std::vector<Unusable> cases = {
      {{"--serve", "0"}, PORT_WANTED + "'0'"},
      {{"--serve", "-1"}, PORT_WANTED + "'-1'"},
      {{"--serve", "abc"}, PORT_WANTED + "'abc'"},
      {{"--serve", "65536"}, PORT_WANTED + "'65536'"},
      {{"--serve", "4294967297"}, PORT_WANTED + "'4294967297'"},
      {{"--serve", "99999999999999999999999"}, PORT_WANTED + "'99999999999999999999999'"},
      {{"--serve", "80x"}, PORT_WANTED + "'80x'"},
      {{"--serve", "+80"}, PORT_WANTED + "'+80'"},
      {{"--serve", " 80"}, PORT_WANTED + "' 80'"},
      {{"--serve", ""}, PORT_WANTED + "''"},
      {{"--idle-steps"}, "--idle-steps is missing its value (a whole number above 0)"},
      {{"--idle-steps", "--demo"}, "--idle-steps is missing its value (a whole number above 0)"},
      {{"--idle-steps", "0"}, IDLE_WANTED + "'0'"},
      {{"--idle-steps", "-5"}, IDLE_WANTED + "'-5'"},
      {{"--idle-steps", "12abc"}, IDLE_WANTED + "'12abc'"},
      {{"--idle-steps", "1.5"}, IDLE_WANTED + "'1.5'"},
      {{"--idle-steps", "2147483648"}, IDLE_WANTED + "'2147483648'"},
      {{"--record-every", "0"}, "--record-every wants a whole number above 0, not '0'"},
      {{"--record"}, "--record is missing its value (a folder)"},
      {{"--record", "--record-pairs"}, "--record is missing its value (a folder)"},
      {{"--record", ""}, "--record wants a folder, not ''"},
      {{"--serve-address"},
       "--serve-address is missing its value (an IPv4 address such as "
       "127.0.0.1)"},
      {{"--serve-address", "localhost"}, ADDRESS_WANTED + "'localhost'"},
      {{"--serve-address", "1.2.3"}, ADDRESS_WANTED + "'1.2.3'"},
      {{"--serve-address", "1.2.3.4."}, ADDRESS_WANTED + "'1.2.3.4.'"},
      {{"--serve-address", "1..3.4"}, ADDRESS_WANTED + "'1..3.4'"},
      {{"--serve-address", "1.2.3.4.5"}, ADDRESS_WANTED + "'1.2.3.4.5'"},
      {{"--serve-address", "256.0.0.1"}, ADDRESS_WANTED + "'256.0.0.1'"},
      {{"--serve-address", "01.2.3.4"}, ADDRESS_WANTED + "'01.2.3.4'"},
      {{"--serve-address", "::1"}, ADDRESS_WANTED + "'::1'"},
      {{"--watch"}, "--watch is missing its value (HOST:PORT with a port from 1 to 65535)"},
      {{"--demo", "--watch", "--demo"},
       "--watch is missing its value (HOST:PORT with a port from 1 to 65535)"},
      {{"--watch", "localhost"}, WATCH_WANTED + "'localhost'"},
      {{"--watch", ":7117"}, WATCH_WANTED + "':7117'"},
      {{"--watch", "localhost:"}, WATCH_WANTED + "'localhost:'"},
      {{"--watch", "localhost:0"}, WATCH_WANTED + "'localhost:0'"},
      {{"--watch", "localhost:65536"}, WATCH_WANTED + "'localhost:65536'"},
      {{"--watch", "localhost:7117x"}, WATCH_WANTED + "'localhost:7117x'"},
      {{"--save-replay"}, "--save-replay is missing its value (a file name)"},
      {{"--replay", "--demo"}, "--replay is missing its value (a file name)"},
      {{"--replay", "a.qxr", "--save-replay", "b.qxr"},
       "--replay and --save-replay cannot be used together"},
      {{"--replay", "a.qxr", "--watch", "localhost:7117"},
       "--replay and --watch cannot be used together"},
      // The first fault is the one told.
      {{"--serve", "abc", "--watch"}, PORT_WANTED + "'abc'"},
  };
  // Only the message is checked; what the options hold after an error is left open here. EXPECT_EQ
  // lets the remaining rows run after a mismatch.
  for (const Unusable& unusable : cases)
    EXPECT_EQ(readWords(unusable.words).error, unusable.error) << joined(unusable.words);
}
