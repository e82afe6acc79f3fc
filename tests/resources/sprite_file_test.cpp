// Both sprite file formats: accepted files, and a table of broken files per format with the
// exact lines each failure writes. A failed load leaves the manager as it was, and costs memory
// and time in proportion to the file, whatever sizes the file declares.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/LogManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/spriteFiles.h"
#include "tests/support/LogCapture.h"

using qx::ResourceManager;
using qx::Sprite;
using qxtest::LogCapture;
using qxtest::TempDir;

namespace {

const std::string SIMPLE =
    "2\n"
    "3\n"
    "2\n"
    "4\n"
    "red\n"
    "abc\n"
    "def\n"
    "ghi\n"
    "jkl\n";

// The margin numbers are the line numbers the error messages quote. An edit that adds or removes a
// line shifts the lines after it, so the expected numbers must follow.
const std::string ROBUST =
    "<HEADER>\n"        // 1
    "frames 2\n"        // 2
    "width 3\n"         // 3
    "height 2\n"        // 4
    "color cyan\n"      // 5
    "transparency #\n"  // 6
    "slowdown 5\n"      // 7
    "</HEADER>\n"       // 8
    "<BODY>\n"          // 9
    "a#c\n"             // 10
    "def\n"             // 11
    "end\n"             // 12
    "ghi\n"             // 13
    "#k#\n"             // 14
    "end\n"             // 15
    "</BODY>\n"         // 16
    "<FOOTER>\n"        // 17
    "version 1\n"       // 18
    "</FOOTER>\n";      // 19

// Changes the first match only, so a caller has to include enough context to hit the right line:
// "\n3\n" finds the width line of SIMPLE, while a bare "2" would stop at the frame count. The text
// comes back unchanged when nothing matches.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  // Reports an edit that no longer matches its base file, which would otherwise test the unbroken
  // file. An expectation does not leave the function, so the next line still has to test for npos,
  // where replace() would throw.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string crlf(const std::string& text) {
  std::string out;
  // Both arms are strings so that the conditional has one type. "2\n" becomes "2\r\n", and other
  // characters are copied as they are.
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// One row of a table: the file to load and the log it must leave. checkRefused() runs the same
// checks on each row.
struct Broken {
  // Becomes the last part of the test's name through caseName(), so it may hold only letters,
  // digits and underscores and must be unique within its table.
  const char* name;
  std::string content;
  std::vector<std::string> lines;  // every line written at the default verbosity
};

// GoogleTest finds this overload through the namespace of Broken and uses it when it prints a
// parameter. Without it, a report would show the raw bytes of the struct.
void PrintTo(const Broken& b, std::ostream* out) {
  *out << b.name;
}

// Puts the row's name where GoogleTest would put an index, as in
// Table/BrokenSimple.IsRefusedWithItsMessages/HeightZero.
std::string caseName(const testing::TestParamInfo<Broken>& info) {
  return info.param.name;
}

// Closes the expected log of each row in both tables. The 'x' is the label checkRefused() passes,
// so the two have to change together.
const std::string NOT_LOADED = "RM::loadSprite(): Sprite 'x' NOT loaded.";

// A small file of tests/resources/data/bad-sprites that claims far more than it holds.
std::string badSprite(const std::string& name) {
  // Binary mode hands over the bytes as stored, with no translation of line ends.
  std::ifstream file(std::string(QX_TEST_DATA) + "/bad-sprites/" + name, std::ios::binary);
  // If the file cannot be opened, the failure names it here and the function goes on to return an
  // empty string.
  EXPECT_TRUE(file.is_open()) << name;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Processor time this thread has used, in seconds.
double processorSeconds() {
  // Counts the time this thread spends running, not time spent waiting. 2 s and 500000000 ns give
  // 2.5. The value is useful only as a difference between two calls.
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The most memory the process has held so far, in kilobytes.
long peakMemoryKb() {
  // The figure is a high-water mark that does not fall when memory is freed, so the difference
  // between two calls tells how far the peak rose in between.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Most rows make one edit to SIMPLE, so that one rule is broken at a time. The expected line
// number is that of the edited line, or 10 for data after the last row. ZeroFrames, Empty and
// BinaryGarbage fail on the first line, while the format is being chosen, so their messages come
// from loadSprite() and not from the simple reader.
std::vector<Broken> brokenSimpleFiles() {
  std::string garbage;
  // These 64 byte values include no newline, so the whole string is the first line and the message
  // has to quote all of it unchanged.
  for (int c = 0x80; c < 0xc0; c++) garbage += static_cast<char>(c);
  return {
      {"TruncatedHeader",
       "2\n3\n",
       {"RM::loadSimpleSprite(): Error! Unexpected end of file.", "\tMissing height (an integer).",
        NOT_LOADED}},
      {"WidthNotANumber",
       replaced(SIMPLE, "\n3\n", "\nx\n"),
       {"RM::loadSimpleSprite(): Error line 2! Width is 'x'.", NOT_LOADED}},
      {"HeightZero",
       replaced(SIMPLE, "3\n2\n4", "3\n0\n4"),
       {"RM::loadSimpleSprite(): Error line 3! Height is '0'.", NOT_LOADED}},
      {"NegativeSlowdown",
       replaced(SIMPLE, "\n4\n", "\n-1\n"),
       {"RM::loadSimpleSprite(): Error line 4! Slowdown is '-1'.", NOT_LOADED}},
      {"CapitalColour",
       replaced(SIMPLE, "red", "Red"),
       {"RM::loadSimpleSprite(): Error line 5! Unrecognized color 'Red'.",
        "  Valid colors are: black, red, green, yellow,",
        "                    blue, magenta, cyan or white.", NOT_LOADED}},
      {"ColourWithBlank",
       replaced(SIMPLE, "red", "red "),
       {"RM::loadSimpleSprite(): Error line 5! Unrecognized color 'red '.",
        "  Valid colors are: black, red, green, yellow,",
        "                    blue, magenta, cyan or white.", NOT_LOADED}},
      {"DefaultColour",
       replaced(SIMPLE, "red", "default"),
       {"RM::loadSimpleSprite(): Error line 5! Unrecognized color 'default'.",
        "  Valid colors are: black, red, green, yellow,",
        "                    blue, magenta, cyan or white.", NOT_LOADED}},
      {"RowTooShort",
       replaced(SIMPLE, "def", "de"),
       {"RM::loadSimpleSprite(): Error line 7!", "\tLine  7: 'de'", "\tWidth is 2, expected 3.",
        NOT_LOADED}},
      {"RowTooLong",
       replaced(SIMPLE, "jkl", "jklm"),
       {"RM::loadSimpleSprite(): Error line 9!", "\tLine  9: 'jklm'", "\tWidth is 4, expected 3.",
        NOT_LOADED}},
      {"BlankRow",
       replaced(SIMPLE, "def", ""),
       {"RM::loadSimpleSprite(): Error! Unexpected end of file.",
        "\tReading frame 1 of 2, row 2 of 2.", NOT_LOADED}},
      {"RowsRunOutInFrameTwo",
       replaced(SIMPLE, "jkl\n", ""),
       {"RM::loadSimpleSprite(): Error! Unexpected end of file.",
        "\tReading frame 2 of 2, row 2 of 2.", NOT_LOADED}},
      {"BlankLineAfterLastRow",
       SIMPLE + "\n",
       {"RM::loadSimpleSprite(): Error line 10!", "\tExtra file data: ''", NOT_LOADED}},
      {"ExtraRows",
       SIMPLE + "mno\npqr\n",
       {"RM::loadSimpleSprite(): Error line 10!", "\tExtra file data: 'mno'", NOT_LOADED}},
      {"LoneCarriageReturnAtTheEnd",
       SIMPLE + "\r",
       {"RM::loadSimpleSprite(): Error line 10!", "\tExtra file data: ''", NOT_LOADED}},
      {"ZeroFrames",
       replaced(SIMPLE, "2\n3\n2", "0\n3\n2"),
       {"RM::loadSprite(): Error! Unknown sprite file format.",
        "RM::loadSprite(): First line is '0'.", NOT_LOADED}},
      {"Empty",
       "",
       {"RM::loadSprite(): Error! Unknown sprite file format.",
        "RM::loadSprite(): First line is ''.", NOT_LOADED}},
      {"ClaimsAHundredMillionFrames",
       badSprite("simple-claims-100000000-frames.txt"),
       {"RM::loadSimpleSprite(): Error! Unexpected end of file.",
        "\tReading frame 2 of 100000000, row 1 of 1.", NOT_LOADED}},
      {"BinaryGarbage",
       garbage,
       {"RM::loadSprite(): Error! Unknown sprite file format.",
        "RM::loadSprite(): First line is '" + garbage + "'.", NOT_LOADED}},
  };
}

std::vector<Broken> brokenRobustFiles() {
  const std::string COLOURS_1 = "  Valid colors are: black, red, green, yellow,";
  // This ends in "cyan and white", where the simple format's message has "cyan or white", so the
  // tables cannot share the text.
  const std::string COLOURS_2 = "                    blue, magenta, cyan and white.";
  return {
      {"MissingFrames",
       replaced(ROBUST, "frames 2\n", ""),
       {"RM::loadRobustSprite(): Error! Missing 'frames' in header.", NOT_LOADED}},
      {"MissingHeight",
       replaced(ROBUST, "height 2\n", ""),
       {"RM::loadRobustSprite(): Error! Missing 'height' in header.", NOT_LOADED}},
      {"RowTooShort",
       replaced(ROBUST, "a#c", "ab"),
       {"\tError! Line 10: Line length is 2 (frame width is 3).", "\tLine 10: 'ab'",
        "RM::loadRobustSprite(): Error! No frame data to add.", NOT_LOADED}},
      {"WrongRowInSecondFrame",
       replaced(ROBUST, "#k#", "#k#x"),
       {"\tError! Line 14: Line length is 4 (frame width is 3).", "\tLine 14: '#k#x'",
        "RM::loadRobustSprite(): Error! No frame data to add.", NOT_LOADED}},
      {"EndInCapitals",
       replaced(ROBUST, "def\nend", "def\nEND"),
       {"\tError! Line 12: Expected 'end'.", "\tLine 12: 'END'",
        "RM::loadRobustSprite(): Error! No frame data to add.", NOT_LOADED}},
      {"FewerFramesThanDeclared",
       replaced(ROBUST, "frames 2", "frames 3"),
       {"\tError! Line 16: No more frame data before 'end'.",
        "RM::loadRobustSprite(): Error! No frame data to add.", NOT_LOADED}},
      {"BlankLineInHeader",
       replaced(ROBUST, "color cyan\n", "\n"),
       {"readData(): Error! Stop at line 4, never encountered '</HEADER>'.", NOT_LOADED}},
      {"ExtraFrameInBody",
       replaced(ROBUST, "</BODY>", "mno\npqr\nend\n</BODY>"),
       {"RM::loadRobustSprite(): Error! Extra BODY:", "\tLine 16: mno", "\tLine 17: pqr",
        "\tLine 18: end", NOT_LOADED}},
      {"MissingVersion",
       replaced(ROBUST, "version 1", "author me"),
       {"RM::loadRobustSprite(): Error! Missing 'version' in FOOTER (line 19).", NOT_LOADED}},
      {"NoFooter",
       replaced(ROBUST, "<FOOTER>\nversion 1\n</FOOTER>\n", ""),
       {"readData(): Error line 17! Expected '<FOOTER>', have ''.", NOT_LOADED}},
      {"TruncatedBody",
       ROBUST.substr(0, ROBUST.find("end\n</BODY>")),
       {"readData(): Error! Stop at line 14, never encountered '</BODY>'.", NOT_LOADED}},
      {"UnknownColour",
       replaced(ROBUST, "color cyan", "color orange"),
       {"RM::loadRobustSprite(): Error! Unrecognized color 'orange'.", COLOURS_1, COLOURS_2,
        NOT_LOADED}},
      {"SomethingBetweenSections",
       replaced(ROBUST, "</HEADER>\n<BODY>", "</HEADER>\n\n<BODY>"),
       {"readData(): Error line 9! Expected '<BODY>', have ''.", NOT_LOADED}},
      {"ClaimsMillionsOfFrames",
       badSprite("robust-claims-214748364-frames.txt"),
       {"\tError! Line 9: No more frame data before 'end'.",
        "RM::loadRobustSprite(): Error! No frame data to add.", NOT_LOADED}},
      {"HeightOfTheLargestInteger",
       badSprite("robust-height-2147483647.txt"),
       {"\tError! Line 8: Line length is 3 (frame width is 1).", "\tLine 8: 'end'",
        "RM::loadRobustSprite(): Error! No frame data to add.", NOT_LOADED}},
      {"OpeningTagWithBlank",
       replaced(ROBUST, "<HEADER>", "<HEADER> "),
       {"RM::loadSprite(): Error! Unknown sprite file format.",
        "RM::loadSprite(): First line is '<HEADER> '.", NOT_LOADED}},
  };
}

// A started resource manager with one good sprite loaded, and a log to check.
class SpriteFiles : public testing::Test {
 protected:
  // Runs before each test of the fixture, and a failed ASSERT here skips the test body. startUp()
  // returns -1 on a manager that is already running, so a test must begin with the manager shut
  // down.
  void SetUp() override {
    ASSERT_EQ(ResourceManager::getInstance().startUp(), 0);
    // This sprite is the state a failed load must not disturb: checkRefused() expects a count of 1
    // and looks it up by this label.
    ASSERT_EQ(load(ROBUST, "earlier"), 0);
  }
  // Goes through a real file because loadSprite() takes a path, and passes on its result: 0 for a
  // loaded sprite, -1 for a refused one.
  int load(const std::string& content, const std::string& label) {
    return ResourceManager::getInstance().loadSprite(dir.write("sprite.txt", content), label);
  }
  TempDir dir;
};

// Each format has a suite of its own, so a row name such as RowTooShort can stand in both tables
// without two tests sharing a full name.
class BrokenSimple : public SpriteFiles, public testing::WithParamInterface<Broken> {};
class BrokenRobust : public SpriteFiles, public testing::WithParamInterface<Broken> {};

// Takes the loader as a function because SpriteFiles::load() is protected and this is not a
// member. The test bodies wrap it in a lambda that captures the fixture.
void checkRefused(const Broken& broken,
                  const std::function<int(const std::string&, const std::string&)>& load) {
  // Created after SetUp() has loaded "earlier", so the lines compared below belong to the refused
  // load alone.
  LogCapture capture;
  ResourceManager& rm = ResourceManager::getInstance();
  // Has to be read before the load. The limit of 64 * 1024 kB is 64 MB: setting aside even one
  // byte for each of 100000000 declared frames, and touching it, would take about 97656 kB and
  // exceed it.
  long memory_before = peakMemoryKb();
  EXPECT_EQ(load(broken.content, "x"), -1);
  // A few hundred bytes may not cost more than a little memory, whatever they declare.
  EXPECT_LT(peakMemoryKb() - memory_before, 64 * 1024);
  // Compares the whole list, so a missing line, an additional line or a changed order fails as
  // well as a changed text.
  EXPECT_EQ(capture.lines(), broken.lines);
  // Only "earlier" may be counted; a half-read sprite left in the manager would make this 2.
  EXPECT_EQ(rm.getSpriteCount(), 1);
  EXPECT_NE(rm.getSprite("earlier"), nullptr);
}

}  // namespace

TEST_P(BrokenSimple, IsRefusedWithItsMessages) {
  checkRefused(GetParam(),
               [this](const std::string& c, const std::string& l) { return load(c, l); });
}
INSTANTIATE_TEST_SUITE_P(Table, BrokenSimple, testing::ValuesIn(brokenSimpleFiles()), caseName);

TEST_P(BrokenRobust, IsRefusedWithItsMessages) {
  checkRefused(GetParam(),
               [this](const std::string& c, const std::string& l) { return load(c, l); });
}
INSTANTIATE_TEST_SUITE_P(Table, BrokenRobust, testing::ValuesIn(brokenRobustFiles()), caseName);

TEST_F(SpriteFiles, SimpleFileLoadsWithUnixOrWindowsLineEnds) {
  // The variants are Unix line ends, Windows line ends, no newline after the last row, and words
  // after the frame count, which are ignored. All describe the same sprite and are loaded under
  // one label, so the checks after the loop hold whichever of them getSprite() returns.
  for (const std::string& content : {SIMPLE, crlf(SIMPLE), SIMPLE.substr(0, SIMPLE.size() - 1),
                                     replaced(SIMPLE, "2\n3\n2\n", "2 frames of\n3\n2\n")}) {
    LogCapture capture;
    ASSERT_EQ(load(content, "simple"), 0);
    EXPECT_TRUE(capture.lines().empty());
  }
  Sprite* p_sprite = ResourceManager::getInstance().getSprite("simple");
  // Must be an ASSERT, since the lines below dereference the pointer.
  ASSERT_NE(p_sprite, nullptr);
  EXPECT_EQ(p_sprite->getFrameCount(), 2);
  EXPECT_EQ(p_sprite->getWidth(), 3);
  EXPECT_EQ(p_sprite->getHeight(), 2);
  EXPECT_EQ(p_sprite->getSlowdown(), 4);
  EXPECT_EQ(p_sprite->getColor(), qx::RED);
  // The simple format has no field for transparency, and 0 stands for none.
  EXPECT_EQ(p_sprite->getTransparency(), 0);
  // A frame keeps its rows joined without separators: "abc" and "def" become "abcdef", and the
  // width says where to cut.
  EXPECT_EQ(p_sprite->getFrame(0).getString(), "abcdef");
  EXPECT_EQ(p_sprite->getFrame(1).getString(), "ghijkl");
  EXPECT_EQ(p_sprite->getLabel(), "simple");
}

TEST_F(SpriteFiles, RobustFileLoadsWithKeysInAnyOrderAndWindowsLineEnds) {
  // The inner call reverses colour, transparency and slowdown, the outer one swaps frames and
  // width. The height line stays where it is.
  std::string reordered = replaced(replaced(ROBUST, "color cyan\ntransparency #\nslowdown 5\n",
                                            "slowdown 5\ntransparency #\ncolor cyan\n"),
                                   "frames 2\nwidth 3\n", "width 3\nframes 2\n");
  // The last variant shows that reading stops at the footer's closing tag: text after it neither
  // fails the load nor writes a line.
  for (const std::string& content :
       {ROBUST, reordered, crlf(ROBUST), ROBUST + "anything after the footer\n"}) {
    LogCapture capture;
    ASSERT_EQ(load(content, "robust"), 0);
    EXPECT_TRUE(capture.lines().empty());
  }
  Sprite* p_sprite = ResourceManager::getInstance().getSprite("earlier");
  EXPECT_EQ(p_sprite->getFrameCount(), 2);
  EXPECT_EQ(p_sprite->getWidth(), 3);
  EXPECT_EQ(p_sprite->getHeight(), 2);
  EXPECT_EQ(p_sprite->getSlowdown(), 5);
  EXPECT_EQ(p_sprite->getColor(), qx::CYAN);
  EXPECT_EQ(p_sprite->getTransparency(), '#');
  EXPECT_EQ(p_sprite->getFrame(0).getString(), "a#cdef");
  EXPECT_EQ(p_sprite->getFrame(1).getString(), "ghi#k#");
}

// A file sixteen times bigger may take at most four times sixteen times as long to load; a
// reader whose work per line grows with the lines it has read or has left needs some two hundred
// times as long. Each size is timed by the processor time of the fastest of three loads, which
// other programs sharing the machine do not stretch.
TEST_F(SpriteFiles, LoadingTimeFollowsTheFileSize) {
  // One way for a file to grow, so that a slow step is traced to the count that drives it: frames,
  // rows in one frame, or header lines.
  struct Shape {
    const char* name;
    std::function<std::string(int)> file;  // a sprite of n frames, rows or key lines
  };
  auto repeat = [](const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += text;
    return out;
  };
  // The lambdas below capture this and repeat by reference, so the shapes may not outlive this
  // function body.
  const std::string FOOTER = "</BODY>\n<FOOTER>\nversion 1\n</FOOTER>\n";
  // In each shape only one count depends on n and the rest stay at their smallest. The declared
  // frames or height grow along with the data, since a mismatch would be refused and there would
  // be no load to time.
  const Shape shapes[] = {
      {"robust frames",
       [&](int n) {
         return "<HEADER>\nframes " + std::to_string(n) + "\nwidth 1\nheight 1\n</HEADER>\n" +
                "<BODY>\n" + repeat("x\nend\n", n) + FOOTER;
       }},
      {"robust rows",
       [&](int n) {
         return "<HEADER>\nframes 1\nwidth 1\nheight " + std::to_string(n) + "\n</HEADER>\n" +
                "<BODY>\n" + repeat("x\n", n) + "end\n" + FOOTER;
       }},
      {"robust key lines",  // the last of n "width" lines wins
       [&](int n) {
         return "<HEADER>\nframes 1\n" + repeat("width 1\n", n) + "height 1\n</HEADER>\n" +
                "<BODY>\nx\nend\n" + FOOTER;
       }},
      {"simple frames",
       [&](int n) { return std::to_string(n) + "\n1\n1\n0\nwhite\n" + repeat("x\n", n); }},
  };
  ResourceManager& rm = ResourceManager::getInstance();
  auto fastestLoad = [&](const std::string& path) {
    // Starts far above any real load time, so the first run always replaces it.
    double fastest = 1e9;
    for (int run = 0; run < 3; run++) {
      double start = processorSeconds();
      EXPECT_EQ(rm.loadSprite(path, "timed"), 0) << path;
      fastest = std::min(fastest, processorSeconds() - start);
    }
    return fastest;
  };
  const int SMALL = 1000, BIG = 16 * SMALL;
  for (const Shape& shape : shapes) {
    double small = fastestLoad(dir.write("small.txt", shape.file(SMALL)));
    double big = fastestLoad(dir.write("big.txt", shape.file(BIG)));
    // With work in proportion to size, big is about 16 times small; with work that grows as the
    // square, 16 * 16 = 256 times. The limit of 64 lies between them: a small file that takes
    // 0.001 s allows the big one 0.064 s.
    EXPECT_LT(big, 4 * 16 * small) << shape.name << ": " << small << " s, then " << big << " s";
    // Restarting empties the manager, so the six sprites loaded for one shape do not weigh on the
    // timing of the next. "earlier" goes too, and nothing below needs it.
    ResourceManager::getInstance().shutDown();
    ResourceManager::getInstance().startUp();
  }
}

TEST_F(SpriteFiles, RobustWarningsAndNotesDoNotStopTheLoad) {
  LogCapture capture;
  // At the default level a good robust file loads without writing a line, as the test of good
  // robust files checks. This test looks at what a higher level reports.
  qx::LogManager::getInstance().setLogLevel(5);
  // Takes out the three optional keys and puts in one the reader does not know, which gives the
  // missing-key lines and the unused HEADER line together.
  std::string sparse = replaced(ROBUST, "color cyan\ntransparency #\nslowdown 5\n", "author me\n");
  // Of two width lines the last one counts: the warning quotes 'width 3', and the sprite ends up 3
  // wide, not 9.
  sparse = replaced(sparse, "width 3\n", "width 9\nwidth 3\n");
  sparse = replaced(sparse, "version 1\n", "version 1\nlicence none\n");
  ASSERT_EQ(load(sparse, "sparse"), 0);
  std::vector<std::string> lines = capture.lines();
  // Looks for a whole line anywhere in the log, so the test does not depend on the order or on
  // what else this level writes.
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("matchLineInt(): Warning! 'width 3' matches multiple lines."));
  EXPECT_TRUE(has("RM::loadRobustSprite(): Warning! No 'color' in header."));
  EXPECT_TRUE(has("RM::loadRobustSprite(): Note! No 'transparency' in header."));
  EXPECT_TRUE(has("RM::loadRobustSprite(): Note! No 'slowdown' in header."));
  EXPECT_TRUE(has("RM::loadRobustSprite(): Warning! Unused HEADER lines:"));
  EXPECT_TRUE(has("\t'author me'"));
  EXPECT_TRUE(has("RM::loadRobustSprite(): Warning! Unused FOOTER lines:"));
  EXPECT_TRUE(has("\t'licence none'"));
  EXPECT_TRUE(has("\tTransparency: (none)"));
  Sprite* p_sprite = ResourceManager::getInstance().getSprite("sparse");
  // White, no delay and no transparency are the values a robust file gets when it leaves those
  // keys out.
  EXPECT_EQ(p_sprite->getColor(), qx::WHITE);
  EXPECT_EQ(p_sprite->getSlowdown(), 0);
  EXPECT_EQ(p_sprite->getTransparency(), 0);
  EXPECT_EQ(p_sprite->getWidth(), 3);
}

TEST_F(SpriteFiles, RobustTransparencyAndSlowdownValues) {
  struct Case {
    const char* header_lines;
    char transparency;
    int slowdown;
  };
  // Quotes are how a header names the blank as its transparent character. A slowdown of -1 gives 0
  // here, whereas the simple format refuses the file for it.
  const Case cases[] = {
      {"transparency ' '\nslowdown 2\n", ' ', 2},
      {"transparency #\nslowdown -1\n", '#', 0},  // -1 reads as absent
      {"transparency\nslowdown 3\n", 0, 3},       // the key alone is absent
  };
  for (const Case& c : cases) {
    std::string content = replaced(ROBUST, "transparency #\nslowdown 5\n", c.header_lines);
    ASSERT_EQ(load(content, "t"), 0) << c.header_lines;
    Sprite* p_sprite = ResourceManager::getInstance().getSprite("t");
    EXPECT_EQ(p_sprite->getTransparency(), c.transparency) << c.header_lines;
    EXPECT_EQ(p_sprite->getSlowdown(), c.slowdown) << c.header_lines;
    // The cases share the label "t". Emptying the manager makes sure the next getSprite() finds
    // the sprite of its own case and not an earlier one.
    ResourceManager::getInstance().shutDown();
    ResourceManager::getInstance().startUp();
  }
}

TEST(SpriteFileReaders, DirectCallsCheckWhatTheManagerNeverHandsThem) {
  ResourceManager& rm = ResourceManager::getInstance();
  LogCapture capture;
  std::istringstream none("");
  // Has to come before startUp(): the reader checks for a started manager first and reports that
  // instead of the empty stream.
  EXPECT_EQ(rm.loadSimpleSprite(none), nullptr);  // not started
  rm.startUp();
  // loadSprite() turns away a first line of '0' as an unknown format, so only a direct call
  // reaches the reader's own check of the frame count.
  std::istringstream zero("0\n");
  qx::setSpriteLineNumber(0);
  EXPECT_EQ(rm.loadSimpleSprite(zero), nullptr);
  std::istringstream empty("");
  qx::setSpriteLineNumber(0);
  EXPECT_EQ(rm.loadSimpleSprite(empty), nullptr);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "ResourceManager not started!",
                                 "RM::loadSimpleSprite(): Error line 1! Number of frames is 0.",
                                 "RM::loadSimpleSprite(): Error! Unexpected end of file.",
                                 "\tMissing frames (an integer).",
                             }));
}

TEST(SpriteFileReaders, GetLineCountsAndReportsTheEnd) {
  LogCapture capture;
  // One line with a Windows end, one with a Unix end and one cut off by the end of the text. The
  // first two must come back without their line-end characters.
  std::istringstream text("one\r\ntwo\nthree");
  qx::setSpriteLineNumber(0);
  EXPECT_EQ(qx::getLine(text, true), "one");
  EXPECT_EQ(qx::getLine(text, false), "two");
  EXPECT_EQ(qx::getLine(text, true), "three");
  // Reading past the end returns an empty string, the same value as for an empty line.
  EXPECT_EQ(qx::getLine(text, true), "");
  // Three lines were returned but the count stands at 2: "three" has no newline after it.
  EXPECT_EQ(qx::getSpriteLineNumber(), 2);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"getLine(): Error! Unexpected end of file."});
}

TEST(ResourceManagerSprites, LimitsLabelsAndStartUp) {
  TempDir dir;
  // The smallest good file: one frame of one character, no slowdown, white.
  std::string file = dir.write("tiny.txt", "1\n1\n1\n0\nwhite\n*\n");
  ResourceManager& rm = ResourceManager::getInstance();
  LogCapture capture;
  EXPECT_EQ(rm.loadSprite(file, "early"), -1);
  ASSERT_EQ(rm.startUp(), 0);
  EXPECT_EQ(rm.startUp(), -1);
  // Fills the manager exactly to its limit with the labels s0 to s999, except that the sixth is
  // "dup". The same file serves for all of them.
  for (int i = 0; i < qx::MAX_SPRITES; i++)
    ASSERT_EQ(rm.loadSprite(file, i == 5 ? "dup" : "s" + std::to_string(i)), 0);
  EXPECT_EQ(rm.loadSprite(file, "one too many"), -1);
  EXPECT_EQ(rm.getSpriteCount(), qx::MAX_SPRITES);
  // The last sprite that fits can be found by its label; the next line shows that labels are
  // compared with regard to case.
  EXPECT_EQ(rm.getSprite("s999")->getLabel(), "s999");
  EXPECT_EQ(rm.getSprite("S999"), nullptr);
  // The limit is checked before the file is opened: with the manager full, a missing file is
  // reported as one sprite too many. The same call after the restart below gives the message about
  // the file.
  EXPECT_EQ(rm.loadSprite(dir.path() + "/missing.txt", "m"), -1);
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "ResourceManager not started!",
                "ResourceManager::startup(): Warning! ResourceManager already started.",
                "RM::loadRobustSprite(): Error! Cannot add more Sprites (max is 1000).",
                "RM::loadRobustSprite(): Sprite 'one too many' not loaded.",
                "RM::getSprite(): Warning! Sprite 'S999' not found.",
                "RM::loadRobustSprite(): Error! Cannot add more Sprites (max is 1000).",
                "RM::loadRobustSprite(): Sprite 'm' not loaded.",
            }));
  // Shutting down drops all sprites, and the manager can then be started again with its full room.
  rm.shutDown();
  EXPECT_EQ(rm.getSpriteCount(), 0);
  ASSERT_EQ(rm.startUp(), 0);
  EXPECT_EQ(rm.loadSprite(dir.path() + "/missing.txt", "m"), -1);
  // Failures before the format is known end in "not loaded" in small letters, unlike NOT_LOADED,
  // so that constant does not fit here.
  EXPECT_EQ(capture.lines().back(), "RM::loadSprite(): Sprite 'm' not loaded.");
  EXPECT_TRUE(
      capture.has("RM::loadSprite(): Error! Cannot open file '" + dir.path() + "/missing.txt'."));
}

TEST(ResourceManagerSprites, LoadedFramesAreLoggedAtLevelFifteen) {
  TempDir dir;
  ResourceManager& rm = ResourceManager::getInstance();
  rm.startUp();
  LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(15);
  ASSERT_EQ(rm.loadSprite(dir.write("s.txt", SIMPLE), "pair"), 0);
  std::vector<std::string> lines = capture.lines();
  // Only the last 8 lines are fixed: a heading, three lines for each of the two frames, and the
  // closing line. What this level writes earlier is left open. The subtraction needs a log of at
  // least 8 lines.
  std::vector<std::string> tail(lines.end() - 8, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "RM::loadSprite(): Sprite 'pair' frames:", "\tFrame 1:", "\tabc", "\tdef",
                      "\tFrame 2:", "\tghi", "\tjkl", "RM::loadSprite(): Sprite 'pair' loaded."}));
}

TEST(ResourceManagerAudio, LimitsLabelsAndLookups) {
  std::string tone = std::string(QX_TEST_DATA) + "/mono_32000.mp3";
  ResourceManager& rm = ResourceManager::getInstance();
  LogCapture capture;
  EXPECT_EQ(rm.loadSound(tone, "early"), -1);
  EXPECT_EQ(rm.loadMusic(tone, "early"), -1);
  ASSERT_EQ(rm.startUp(), 0);
  // The unlabelled sound takes up a place, which is why the loop below starts at 1 and adds 99
  // more to reach 100. The refused music takes none, so the music loop starts at 0.
  EXPECT_EQ(rm.loadSound(tone, ""), 0);  // sounds may go without a label
  EXPECT_EQ(rm.loadMusic(tone, ""), -1);
  // 98 of these sounds share the label "s": a repeated label is accepted, and each load still uses
  // a place.
  for (int i = 1; i < qx::MAX_SOUNDS; i++) ASSERT_EQ(rm.loadSound(tone, i == 1 ? "beep" : "s"), 0);
  EXPECT_EQ(rm.loadSound(tone, "one too many"), -1);
  for (int i = 0; i < qx::MAX_MUSICS; i++) ASSERT_EQ(rm.loadMusic(tone, i == 0 ? "tune" : "m"), 0);
  EXPECT_EQ(rm.loadMusic(tone, "one too many"), -1);
  // Two lookups must give the same object, not a new one for each call.
  EXPECT_EQ(rm.getSound("beep"), rm.getSound("beep"));
  EXPECT_NE(rm.getSound("beep"), nullptr);
  EXPECT_NE(rm.getMusic("tune"), nullptr);
  EXPECT_EQ(rm.getSound("Beep"), nullptr);
  EXPECT_EQ(rm.getMusic("song"), nullptr);
  // The limits appear here as written numbers, as in the counts below, so a change of MAX_SOUNDS
  // or MAX_MUSICS has to be made here too.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "ResourceManager not started!",
                                 "ResourceManager not started!",
                                 "RM::loadMusic(): Error! Must provide label for music.",
                                 "RM::loadSound(): Error! Unable to add more sounds (max is 100).",
                                 "RM::loadMusic(): Error! Unable to add more musics (max is 50).",
                                 "RM::getSound(): Warning! Sound 'Beep' not found.",
                                 "RM::getMusic(): Warning! Music 'song' not found.",
                             }));
  // Equal to the limits, so neither the loads refused before startUp() nor the ones beyond the
  // limit were counted.
  EXPECT_EQ(rm.getSoundCount(), 100);
  EXPECT_EQ(rm.getMusicCount(), 50);
}

TEST(ResourceManagerAudio, UnreadableFilesAreReportedWithTheirNames) {
  TempDir dir;
  // The name ends in .mp3 but the content is plain text, so the file opens and the failure comes
  // from decoding it.
  std::string text = dir.write("not-audio.mp3", "this is not audio\n");
  ResourceManager& rm = ResourceManager::getInstance();
  ASSERT_EQ(rm.startUp(), 0);
  LogCapture capture;
  testing::internal::CaptureStderr();  // SFML's own complaints
  EXPECT_EQ(rm.loadSound(text, "x"), -1);
  EXPECT_EQ(rm.loadMusic(text, "x"), -1);
  // Ends the capture begun above, so that later error output is shown again. The captured text is
  // dropped, because its wording belongs to SFML.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "RM::loadSound(): Error! Cannot load sound from file '" + text + "'.",
                "RM::loadmusic(): Error! Cannot load music from file '" + text + "'.",
            }));
  // A file that fails to load must not use up a place in either list.
  EXPECT_EQ(rm.getSoundCount(), 0);
  EXPECT_EQ(rm.getMusicCount(), 0);
}
