/*
 * Checks the text helpers on fixed inputs: the key and value parser, the number, bit and key
 * texts, the range test, the stream check and the clock text. Most tests compare returned values
 * directly, while the parser trace and the stream check are also read back through a log capture.
 * The parser keeps its last parsed list between calls, so the order of calls matters in its tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/LogManager.h"
#include "engine/core/utility.h"
#include "tests/support/LogCapture.h"

TEST(Match, FindsValuesAndIgnoresWhiteSpace) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"a:1,b:2", "b", "2"},   {"a:1,b:2", "c", ""}, {" a : 1 ,\tb\n:  2 ", "b", "2"},
      {"a:1:9,b:2", "a", "1"},  // further pieces are dropped
      {"a,b:2", "a", ""},       // a key without colon has no value...
      {"a,b:2", "b", "2"},      // ...and the entries after it are still read
      {"a:1,::,b:2", "b", ""},  // colons alone end the parse
      {"a:1,,,b:2", "b", "2"},  // consecutive commas give no empty entries
      {":5,b:2", "5", ""},      // a leading colon makes the value the key
      {"a:1,a:2", "a", "1"},    // the first of a doubled key
      {"Key:1", "key", ""},     // case-sensitive
      {"a:", "a", ""},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so the streamed text and key are what tell the
  // failing rows apart.
  for (const Case& c : cases) {
    EXPECT_EQ(qx::match(c.text, c.key), c.value) << "text '" << c.text << "' key '" << c.key << "'";
  }
}

TEST(Match, EmptyTextSearchesThePreviousEntriesAgain) {
  // This holds in a fresh process, and also straight after the table test above, whose last text
  // "a:" leaves the key a with an empty value.
  EXPECT_EQ(qx::match("", "a"), "");  // nothing parsed yet
  EXPECT_EQ(qx::match("a:1,b:2", "b"), "2");
  EXPECT_EQ(qx::match("", "a"), "1");
  EXPECT_EQ(qx::match("   ", "a"), "");  // white space only is a new, empty list
}

// The entry b has no colon, yet it still counts as an item and is traced with an empty value.
TEST(Match, TracesAtLevelTwentyFive) {
  qxtest::LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(25);
  qx::match("a:1,b", "b");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "match(\"a:1,b\", \"b\")",
                                 "match(): number of elements allocated is 2",
                                 "\titem number 0",
                                 "\tkey a",
                                 "\tval 1",
                                 "\titem number 1",
                                 "\tkey b",
                                 "\tval ",
                                 "match(): parsed.",
                                 "match(): Looking for match 'b' among 2 items.",
                             }));
}

TEST(Utility, NumberAndBitTexts) {
  EXPECT_EQ(qx::toString(-42), "-42");
  EXPECT_EQ(qx::toString(0.5f), "0.5");
  EXPECT_EQ(qx::toString(3.0f), "3");
  // Floats come out with six significant digits, so 10000000 needs an exponent while 3.0 loses its
  // point.
  EXPECT_EQ(qx::toString(1.0f / 3.0f), "0.333333");
  EXPECT_EQ(qx::toString(1.0e7f), "1e+07");
  // 5 is 101 in binary, padded with 29 zeros to the full 32 digits.
  EXPECT_EQ(qx::bitsToString(5), std::string(29, '0') + "101");
  EXPECT_EQ(qx::bitsToString(0x80000000u), "1" + std::string(31, '0'));
}

TEST(Utility, RangeAndSolidness) {
  // Both ends belong to the range.
  EXPECT_TRUE(qx::valueInRange(4, 0, 4));
  EXPECT_TRUE(qx::valueInRange(0, 0, 4));
  EXPECT_FALSE(qx::valueInRange(4.5f, 0, 4));
  EXPECT_FALSE(qx::valueInRange(-0.1f, 0, 4));
  EXPECT_EQ(qx::solidnessToString(qx::HARD), "hard");
  EXPECT_EQ(qx::solidnessToString(qx::SOFT), "soft");
  EXPECT_EQ(qx::solidnessToString(qx::SPECTRAL), "spectral");
  // Values outside the enumeration, on either side, must still give a text.
  EXPECT_EQ(qx::solidnessToString(static_cast<qx::Solidness>(3)), "undefined");
  EXPECT_EQ(qx::solidnessToString(static_cast<qx::Solidness>(-1)), "undefined");
}

TEST(Utility, KeyTexts) {
  using namespace qx::Keyboard;
  // Keys that print nothing give an empty text, as does the number 78, which is cast in. MINUS and
  // HYPHEN share one text, so a text does not identify its key.
  const std::pair<Key, const char*> cases[] = {
      {SPACE, " "},
      {MINUS, "-"},
      {PLUS, "+"},
      {TILDE, "~"},
      {PERIOD, "."},
      {COMMA, ","},
      {SLASH, "/"},
      {EQUAL, "="},
      {BACKSLASH, "\\"},
      {MULTIPLY, "*"},
      {QUOTE, "'"},
      {SEMICOLON, ";"},
      {A, "A"},
      {Q, "Q"},
      {Z, "Z"},
      {NUM1, "1"},
      {NUM9, "9"},
      {NUM0, "0"},
      {LEFTBRACKET, "["},
      {RIGHTBRACKET, "]"},
      {RESERVED_76, "`"},
      {HYPHEN, "-"},
      {RETURN, ""},
      {F1, ""},
      {BACKSPACE, ""},
      {RESERVED_73, ""},
      {UNDEFINED_KEY, ""},
      {static_cast<Key>(78), ""},
  };
  for (const auto& [key, text] : cases) EXPECT_EQ(qx::keyToString(key), text) << "key " << key;
}

TEST(Utility, CheckStreamNamesTheCallerAndTheState) {
  qxtest::LogCapture capture;
  // The trailing space matters: reading 12 stops there, before the end of the stream, so no eof
  // flag is set.
  std::istringstream good("12 ");
  int n = 0;
  good >> n;
  EXPECT_EQ(qx::checkStream("Reader::read()", good), 0);

  // Here 7 is read successfully, but the read runs into the end and sets eof, which alone is
  // enough for -1.
  std::istringstream ended("7");
  ended >> n;
  EXPECT_EQ(qx::checkStream("Reader::read()", ended), -1);

  // No digit can be read, so the stream fails without reaching its end.
  std::istringstream letters("x");
  letters >> n;
  EXPECT_EQ(qx::checkStream("Reader::read()", letters), -1);
  // The good stream adds no line.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Reader::read(): Error! Stream eof.",
                                                       "Reader::read(): Error! Stream fail."}));
}

TEST(Utility, TimeStringIsLocalHoursMinutesSeconds) {
  std::string first = qx::getTimeString();
  // The whole text must match, with two digits in each part and hours from 00 to 23; the value is
  // not compared with a clock.
  EXPECT_THAT(first, testing::MatchesRegex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"));
}
