/*
 * Feeds configuration texts and files to the one qx::Config and compares the settings, and in many
 * tests the lines written to standard error, with what is expected. Two tables drive the two
 * parameterised tests: CASES for how text is split and converted, REFUSALS mainly for values at
 * and beyond their limits, with a getter in each row choosing the setting to read. The later tests
 * mostly go through a file, steered by QUORVEX_CONFIG or the working directory. Config is a
 * singleton that keeps what an earlier load set, so the expected defaults hold just while nothing
 * in the same process has changed them.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include <unistd.h>

#include "engine/core/Config.h"
#include "engine/core/LogManager.h"
#include "tests/support/LogCapture.h"

using qxtest::LogCapture;
using qxtest::TempDir;

namespace {

using Getter = std::function<std::string(const qx::Config&)>;

std::string str(int v) {
  return std::to_string(v);
}
// A bool needs its own overload: it would otherwise be converted to int and read "1" or "0", while
// the tables expect "true" or "false".
std::string str(bool v) {
  return v ? "true" : "false";
}

// One row of CASES. The name becomes part of the test's name through rowName(), so it must stay
// unique within the table even after its spaces have turned into underscores.
struct Case {
  const char* name;
  const char* text;    // the configuration text handed to loadConfig
  Getter get;          // reads the setting under test
  const char* expect;  // its expected value, as text
  const char* logged;  // the one line written, or "" for none
};

// The getters give their settings as text, which lets one column of expected strings serve ints,
// bools, floats and titles. The rows copy these objects, which are built at run time in the order
// written, so they must stand above both tables.
const Getter FRAME_TIME = [](const qx::Config& c) { return str(c.getFrameTime()); };
const Getter H_CHARS = [](const qx::Config& c) { return str(c.getWindowHorizontalChars()); };
const Getter TITLE = [](const qx::Config& c) { return c.getWindowTitle(); };
const Getter SHOW_MOUSE = [](const qx::Config& c) { return str(c.getShowMouse()); };
const Getter STYLE = [](const qx::Config& c) { return str(c.getWindowStyle()); };
const Getter STATE = [](const qx::Config& c) { return str(c.getWindowState()); };
const Getter COLOR = [](const qx::Config& c) { return str(c.getWindowBackgroundColor()); };
// std::to_string() prints six decimals, so a scale of 1.5 is expected as "1.500000" and 0.25 as
// "0.250000".
const Getter SCALE = [](const qx::Config& c) { return std::to_string(c.getFontScale()); };
const Getter SEED = [](const qx::Config& c) { return str(c.getRandomSeed()); };
const Getter NETWORKING = [](const qx::Config& c) { return str(c.getNetworking()); };
const Getter H_PIXELS = [](const qx::Config& c) { return str(c.getWindowHorizontalPixels()); };
const Getter V_PIXELS = [](const qx::Config& c) { return str(c.getWindowVerticalPixels()); };
const Getter V_CHARS = [](const qx::Config& c) { return str(c.getWindowVerticalChars()); };
const Getter GRID_W = [](const qx::Config& c) { return str(c.getGridWidth()); };
const Getter GRID_H = [](const qx::Config& c) { return str(c.getGridHeight()); };
const Getter Q_DEPTH = [](const qx::Config& c) { return str(c.getQuadtreeDepth()); };
const Getter SEND_TIMEOUT = [](const qx::Config& c) { return str(c.getNetworkSendTimeout()); };
const Getter WATCH_TIMEOUT = [](const qx::Config& c) { return str(c.getWatchTimeout()); };
const Getter WATCH_OBJECTS = [](const qx::Config& c) { return str(c.getWatchMaxObjects()); };
const Getter TERMINAL = [](const qx::Config& c) { return str(c.getTerminal()); };

// Style 0 and style words expect the "Unsupported" wording here, while other bad style numbers
// expect the wording of refused() in the second table. A key with nothing after its colon is
// passed over silently, unlike "frame_time:-,", which is refused with a warning. Where a row is
// about one key disturbing the next, the getter reads the setting that shows it: after the missing
// comma the frame time is still 20, but the horizontal characters stay at 80.
const Case CASES[] = {
    {"plain value", "frame_time:20,", FRAME_TIME, "20", ""},
    // lines are joined without separator, so a missing comma runs one value into the next key
    {"missing comma", "frame_time:20window_horizontal_chars:100,", FRAME_TIME, "20", ""},
    {"missing comma swallows next key", "frame_time:20window_horizontal_chars:100,", H_CHARS, "80",
     ""},
    {"space removed from title", "window_title:Two Words,", TITLE, "TwoWords", ""},
    {"bool needs exact true", "show_mouse:True,", SHOW_MOUSE, "false", ""},
    {"bool true", "show_mouse:true,", SHOW_MOUSE, "true", ""},
    {"style 0 refused", "window_style:0,", STYLE, "5",
     "loadConfig(): Unsupported window style '0'"},
    {"style none", "window_style:none,", STYLE, "0", ""},
    {"style letters refused", "window_style:big,", STYLE, "5",
     "loadConfig(): Unsupported window style 'big'"},
    {"style number", "window_style:7,", STYLE, "7", ""},
    {"state fullscreen", "window_state:fullscreen,", STATE, "1", ""},
    {"state unknown", "window_state:maximised,", STATE, "0",
     "loadConfig(): Unsupported window state 'maximised'"},
    {"colour yellow", "window_background_color:yellow,", COLOR, "3", ""},
    {"colour unknown", "window_background_color:orange,", COLOR, "0",
     "loadConfig(): Unsupported window color 'orange'"},
    {"first of doubled key", "frame_time:10,frame_time:50,", FRAME_TIME, "10", ""},
    {"colon without value keeps default", "frame_time:,", FRAME_TIME, "33", ""},
    {"font scale float", "font_scale:1.5,", SCALE, "1.500000", ""},
    {"negative seed", "random_seed:-1,", SEED, "-1", ""},
    {"networking off", "networking:false,", NETWORKING, "false", ""},
    {"garbage", ",,::,;;%%,\x01\x02:\x03,", FRAME_TIME, "33", ""},
    // an entry of colons alone ends the parse: what follows is never read
    {"colons end the list", "frame_time:20,::,window_horizontal_chars:100,", H_CHARS, "80", ""},
};

// Builds the whole warning, so a change of wording in loadConfig() is followed here once for all
// rows. The value is quoted as it was written in the text, and `kept` is in the warning's own
// form, which can differ from the getter's: a kept font scale is "2" here but "2.000000" in the
// expect column, and a kept display is "window" where the getter gives "false".
std::string refused(const std::string& key, const std::string& value, const std::string& allowed,
                    const std::string& kept) {
  return "Config::loadConfig(): Warning! " + key + " '" + value + "' refused (must be " + allowed +
         "); keeping " + kept + ".";
}

// Values that cannot work: each is refused with a warning naming the key and the value, and
// the setting keeps the value it had (here the default). The rows around each limit show
// where it lies.
const std::string NUMBER = "a number";
// Separates a number too big for an int from one that fits but breaks the setting's own limit: for
// pixels, 99999999999 expects this phrase, while 2147483647, the largest 32-bit int, expects
// PIXELS.
const std::string INT = "a number that fits an int";
const std::string PIXELS = "from 0 to 8192";
const std::string CHARS = "from 1 to 512";
// Font scale has this single phrase for every refusal, whether the value is letters, nan,
// infinite, too large or too small.
const std::string SCALE_RANGE = "a number above 0 and at most 16";
// The upper limit is four bits set at once, 1 + 2 + 4 + 8 = 15, so 16 is the first number with a
// bit outside them. A style beyond an int gets this phrase as well, not INT.
const std::string STYLE_RANGE = "none or a number from 1 to 15";

// One row of REFUSALS. Unlike in Case, the logged line is a std::string that owns its text:
// refused() returns a temporary, and a pointer into it would dangle once the table had been built.
struct Refusal {
  const char* name;
  const char* text;
  Getter get;
  const char* expect;
  std::string logged;  // "" for a value that is taken
};

// Several of the large numbers are chosen because wrapping to 32 bits would turn them into
// acceptable values: 4294967297 is 2^32 + 1 and would pass as style 1, and 4294967295 would become
// -1, which is a valid seed. The pixel and character limits also depend on each other. With 200
// pixels, 300 characters are refused although 300 is within 1 to 512, and 20 vertical pixels are
// refused because 24 characters are in force. Zero pixels lifts that comparison, so 512 characters
// are then taken.
const Refusal REFUSALS[] = {
    // a frame that never ends would leave the loop asleep
    {"frame time max", "frame_time:2147483647,", FRAME_TIME, "33",
     refused("frame_time", "2147483647", "at most 1000", "33")},
    {"frame time just above", "frame_time:1001,", FRAME_TIME, "33",
     refused("frame_time", "1001", "at most 1000", "33")},
    {"frame time limit", "frame_time:1000,", FRAME_TIME, "1000", ""},
    // atoi() would wrap this one to 33 and hide the mistake
    {"frame time wraps", "frame_time:4294967329,", FRAME_TIME, "33",
     refused("frame_time", "4294967329", INT, "33")},
    {"frame time letters", "frame_time:fast,", FRAME_TIME, "33",
     refused("frame_time", "fast", NUMBER, "33")},
    {"frame time sign alone", "frame_time:-,", FRAME_TIME, "33",
     refused("frame_time", "-", NUMBER, "33")},
    // zero or less means never sleep, down to the smallest int
    {"frame time negative", "frame_time:-5,", FRAME_TIME, "-5", ""},
    {"frame time int min", "frame_time:-2147483648,", FRAME_TIME, "-2147483648", ""},
    {"frame time below int", "frame_time:-2147483649,", FRAME_TIME, "33",
     refused("frame_time", "-2147483649", INT, "33")},
    {"frame time plus sign", "frame_time:+20,", FRAME_TIME, "20", ""},

    {"pixels negative", "window_horizontal_pixels:-1,", H_PIXELS, "1024",
     refused("window_horizontal_pixels", "-1", PIXELS, "1024")},
    {"pixels int max", "window_vertical_pixels:2147483647,", V_PIXELS, "768",
     refused("window_vertical_pixels", "2147483647", PIXELS, "768")},
    {"pixels huge", "window_horizontal_pixels:100000,", H_PIXELS, "1024",
     refused("window_horizontal_pixels", "100000", PIXELS, "1024")},
    {"pixels just above", "window_vertical_pixels:8193,", V_PIXELS, "768",
     refused("window_vertical_pixels", "8193", PIXELS, "768")},
    {"pixels limit", "window_vertical_pixels:8192,", V_PIXELS, "8192", ""},
    {"pixels zero is the desktop", "window_horizontal_pixels:0,", H_PIXELS, "0", ""},
    {"pixels beyond int", "window_horizontal_pixels:99999999999,", H_PIXELS, "1024",
     refused("window_horizontal_pixels", "99999999999", INT, "1024")},

    {"chars zero", "window_horizontal_chars:0,", H_CHARS, "80",
     refused("window_horizontal_chars", "0", CHARS, "80")},
    {"chars negative", "window_vertical_chars:-3,", V_CHARS, "24",
     refused("window_vertical_chars", "-3", CHARS, "24")},
    {"chars huge", "window_horizontal_chars:100000,", H_CHARS, "80",
     refused("window_horizontal_chars", "100000", CHARS, "80")},
    {"chars ten thousand", "window_vertical_chars:10000,", V_CHARS, "24",
     refused("window_vertical_chars", "10000", CHARS, "24")},
    {"chars limit", "window_vertical_chars:512,", V_CHARS, "512", ""},
    {"chars just above", "window_horizontal_chars:513,", H_CHARS, "80",
     refused("window_horizontal_chars", "513", CHARS, "80")},
    {"chars letters", "window_horizontal_chars:wide,", H_CHARS, "80",
     refused("window_horizontal_chars", "wide", NUMBER, "80")},

    // a cell must be at least a pixel: more characters than pixels are refused...
    {"chars outnumber pixels", "window_horizontal_pixels:200,window_horizontal_chars:300,", H_CHARS,
     "80",
     refused("window_horizontal_chars", "300", "at most window_horizontal_pixels, 200", "80")},
    {"chars outnumber pixels keeps the pixels",
     "window_horizontal_pixels:200,window_horizontal_chars:300,", H_PIXELS, "200",
     refused("window_horizontal_chars", "300", "at most window_horizontal_pixels, 200", "80")},
    // ...and so are fewer pixels than the characters kept
    {"pixels fewer than default chars", "window_vertical_pixels:20,", V_PIXELS, "768",
     refused("window_vertical_pixels", "20", "0 or at least window_vertical_chars, 24", "768")},
    {"one pixel cells", "window_vertical_pixels:40,window_vertical_chars:40,", V_CHARS, "40", ""},
    {"desktop pixels allow any chars", "window_horizontal_pixels:0,window_horizontal_chars:512,",
     H_CHARS, "512", ""},

    {"font scale zero", "font_scale:0,", SCALE, "2.000000",
     refused("font_scale", "0", SCALE_RANGE, "2")},
    {"font scale negative", "font_scale:-1.5,", SCALE, "2.000000",
     refused("font_scale", "-1.5", SCALE_RANGE, "2")},
    {"font scale huge", "font_scale:1e30,", SCALE, "2.000000",
     refused("font_scale", "1e30", SCALE_RANGE, "2")},
    {"font scale beyond double", "font_scale:1e999,", SCALE, "2.000000",
     refused("font_scale", "1e999", SCALE_RANGE, "2")},
    {"font scale nan", "font_scale:nan,", SCALE, "2.000000",
     refused("font_scale", "nan", SCALE_RANGE, "2")},
    {"font scale infinity", "font_scale:inf,", SCALE, "2.000000",
     refused("font_scale", "inf", SCALE_RANGE, "2")},
    // above 0 as a double, but 0 once it is a float
    {"font scale underflows", "font_scale:1e-50,", SCALE, "2.000000",
     refused("font_scale", "1e-50", SCALE_RANGE, "2")},
    {"font scale letters", "font_scale:big,", SCALE, "2.000000",
     refused("font_scale", "big", SCALE_RANGE, "2")},
    {"font scale limit", "font_scale:16,", SCALE, "16.000000", ""},
    {"font scale just above", "font_scale:16.01,", SCALE, "2.000000",
     refused("font_scale", "16.01", SCALE_RANGE, "2")},
    {"font scale small", "font_scale:0.25,", SCALE, "0.250000", ""},

    {"grid width zero", "grid_width:0,", GRID_W, "20",
     refused("grid_width", "0", "at least 1", "20")},
    {"grid height negative", "grid_height:-8,", GRID_H, "8",
     refused("grid_height", "-8", "at least 1", "8")},
    {"grid width beyond int", "grid_width:99999999999,", GRID_W, "20",
     refused("grid_width", "99999999999", INT, "20")},
    {"grid height one", "grid_height:1,", GRID_H, "1", ""},

    {"seed wraps", "random_seed:4294967295,", SEED, "0",
     refused("random_seed", "4294967295", INT, "0")},
    {"seed letters", "random_seed:lucky,", SEED, "0", refused("random_seed", "lucky", NUMBER, "0")},
    {"quadtree depth beyond int", "quadtree_depth:2147483648,", Q_DEPTH, "10",
     refused("quadtree_depth", "2147483648", INT, "10")},

    {"send timeout", "network_send_timeout:250,", SEND_TIMEOUT, "250", ""},
    {"send timeout zero", "network_send_timeout:0,", SEND_TIMEOUT, "5000",
     refused("network_send_timeout", "0", "from 1 to 86400000", "5000")},
    {"watch timeout beyond a day", "watch_timeout:86400001,", WATCH_TIMEOUT, "30000",
     refused("watch_timeout", "86400001", "from 1 to 86400000", "30000")},
    {"watch objects", "watch_max_objects:500,", WATCH_OBJECTS, "500", ""},
    {"watch objects too many", "watch_max_objects:1000001,", WATCH_OBJECTS, "2000",
     refused("watch_max_objects", "1000001", "from 1 to 1000000", "2000")},

    // every bit at once, full screen included
    {"style negative", "window_style:-1,", STYLE, "5",
     refused("window_style", "-1", STYLE_RANGE, "5")},
    {"style unknown bit", "window_style:16,", STYLE, "5",
     refused("window_style", "16", STYLE_RANGE, "5")},
    {"style beyond int", "window_style:4294967297,", STYLE, "5",
     refused("window_style", "4294967297", STYLE_RANGE, "5")},
    {"style all known bits", "window_style:15,", STYLE, "15", ""},

    {"display in a terminal", "display:terminal,", TERMINAL, "true", ""},
    {"display in a window", "display:window,", TERMINAL, "false", ""},
    {"display elsewhere", "display:tv,", TERMINAL, "false",
     refused("display", "tv", "window or terminal", "window")},

    // a refused value does not stop the keys after it
    {"later keys still read", "frame_time:-,window_vertical_chars:30,", V_CHARS, "30",
     refused("frame_time", "-", NUMBER, "33")},
};

// Makes a test name from the row's name for either table, as both row types have a `name` member.
// GoogleTest accepts letters, digits and underscores in such names, so "chars outnumber pixels"
// becomes "chars_outnumber_pixels".
template <typename Row>
std::string rowName(const testing::TestParamInfo<Row>& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    // The cast matters where char is signed: passing a negative value other than EOF to isalnum()
    // is undefined.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// GoogleTest finds PrintTo() through the namespace of its argument, so it must stay in the same
// namespace as the row type. With it a failure shows the row's name instead of the raw bytes of
// the struct.
void PrintTo(const Refusal& c, std::ostream* out) {
  *out << c.name;
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

}  // namespace

// Every case runs in a process of its own (CTest runs each separately), so each starts from
// the defaults.
class ConfigText : public testing::TestWithParam<Case> {};

// Loads the row's text and checks three things: the setting, the complete list of logged lines and
// the text Config has kept.
TEST_P(ConfigText, Applies) {
  const Case& c = GetParam();
  // Capturing has to begin before loadConfig(), which is what writes the warnings, and
  // GetCapturedStderr() must end it before another capture can start.
  testing::internal::CaptureStderr();
  qx::Config& config = qx::Config::getInstance();
  config.loadConfig(c.text);
  std::vector<std::string> err = qxtest::strippedLines(testing::internal::GetCapturedStderr());
  std::vector<std::string> want;
  // The wanted list holds one line or none, and the two lists are compared whole, so an unexpected
  // extra line fails the row just as a missing one does.
  if (*c.logged) want.push_back(c.logged);
  EXPECT_EQ(c.get(config), c.expect);
  EXPECT_EQ(err, want);
  // The kept text is the one handed in, before any clean-up: for "window_title:Two Words," the
  // space is still there, although the title read back is "TwoWords".
  EXPECT_EQ(config.getConfig(), c.text);
}

// The full names read like Table/ConfigText.Applies/plain_value, which is the form to use when
// filtering for a single row.
INSTANTIATE_TEST_SUITE_P(Table, ConfigText, testing::ValuesIn(CASES), rowName<Case>);

// A fixture of its own is needed because the row type is fixed by the fixture's base class, and
// Refusal is not Case.
class ConfigRefusal : public testing::TestWithParam<Refusal> {};

// Works as the test above does, for REFUSALS, but leaves the kept text unchecked. Rows whose value
// is taken run through here too: their wanted list is empty, so a limit value that is applied but
// also warned about would fail.
TEST_P(ConfigRefusal, KeepsTheSettingAndWarns) {
  const Refusal& c = GetParam();
  testing::internal::CaptureStderr();
  qx::Config& config = qx::Config::getInstance();
  config.loadConfig(c.text);
  std::vector<std::string> err = qxtest::strippedLines(testing::internal::GetCapturedStderr());
  std::vector<std::string> want;
  if (!c.logged.empty()) want.push_back(c.logged);
  EXPECT_EQ(c.get(config), c.expect);
  EXPECT_EQ(err, want);
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigRefusal, testing::ValuesIn(REFUSALS), rowName<Refusal>);

// Loads twice into the same instance to show that the second load starts from the first one's
// values, not from the defaults of 33 and 80.
TEST(Config, ARefusedValueKeepsTheEarlierSettingNotTheDefault) {
  testing::internal::CaptureStderr();
  qx::Config& config = qx::Config::getInstance();
  config.loadConfig("frame_time:50,window_horizontal_pixels:300,window_horizontal_chars:100,");
  // The frame time of 5000 is above 1000, so 50 stays. The 400 characters are within 1 to 512 and
  // are refused because of the 300 pixels left by the first load, so 100 stays.
  config.loadConfig("frame_time:5000,window_horizontal_chars:400,");
  // One capture spans both loads, so this also shows that the first load wrote nothing. The
  // warnings come in the order of the keys in the text.
  EXPECT_EQ(
      qxtest::strippedLines(testing::internal::GetCapturedStderr()),
      (std::vector<std::string>{
          refused("frame_time", "5000", "at most 1000", "50"),
          refused("window_horizontal_chars", "400", "at most window_horizontal_pixels, 300", "100"),
      }));
  EXPECT_EQ(config.getFrameTime(), 50);
  EXPECT_EQ(config.getWindowHorizontalChars(), 100);
  EXPECT_EQ(config.getWindowHorizontalPixels(), 300);
}

// Pins the default of each setting listed, so changing one of these defaults in Config means
// changing it here, and often in the tables above as well.
TEST(Config, DefaultsWithoutAFile) {
  TempDir dir;
  // Naming a file that does not exist keeps a qx-config.txt lying in the working directory from
  // supplying values. The last argument, 1, replaces a value already set in the environment.
  setenv("QUORVEX_CONFIG", (dir.path() + "/absent.txt").c_str(), 1);
  qx::Config& c = qx::Config::getInstance();
  c.loadConfig("");
  EXPECT_EQ(c.getWindowHorizontalPixels(), 1024);
  EXPECT_EQ(c.getWindowVerticalPixels(), 768);
  EXPECT_EQ(c.getWindowHorizontalChars(), 80);
  EXPECT_EQ(c.getWindowVerticalChars(), 24);
  EXPECT_EQ(c.getWindowStyle(), 5);
  EXPECT_EQ(c.getWindowState(), 0);
  EXPECT_EQ(c.getWindowBackgroundColor(), 0);
  EXPECT_EQ(c.getFrameTime(), 33);
  EXPECT_FLOAT_EQ(c.getFontScale(), 2.0f);
  EXPECT_EQ(c.getWindowTitle(), "Quorvex");
  EXPECT_FALSE(c.getShowMouse());
  EXPECT_FALSE(c.getHeadless());
  EXPECT_EQ(c.getFontFile(), "qx-font.ttf");
  EXPECT_EQ(c.getLogFile(), "quorvex.log");
  EXPECT_EQ(c.getRandomSeed(), 0);
  EXPECT_TRUE(c.getNetworking());
  EXPECT_EQ(c.getQuadtreeThreshold(), 1);
  EXPECT_EQ(c.getQuadtreeDepth(), 10);
  EXPECT_EQ(c.getGridWidth(), 20);
  EXPECT_EQ(c.getGridHeight(), 8);
  EXPECT_TRUE(c.getSignals());
  EXPECT_EQ(c.getConfig(), "");
  // The variable belongs to the whole process, so it is removed again before another test in the
  // same process could load through it.
  unsetenv("QUORVEX_CONFIG");
}

// A missing file is reported but is not fatal: loading goes on and the frame time is still 33.
TEST(Config, MissingFileNamedByEnvironmentIsReportedAtLevelOne) {
  TempDir dir;
  // The path is built once and used for both the variable and the expected message, which has to
  // quote it exactly.
  std::string absent = dir.path() + "/nothing-here.txt";
  setenv("QUORVEX_CONFIG", absent.c_str(), 1);
  // The level is raised before the load, because the message is written while loading.
  qx::LogManager::getInstance().setLogLevel(1);
  testing::internal::CaptureStderr();
  qx::Config::getInstance().loadConfig("");
  EXPECT_EQ(qxtest::strippedLines(testing::internal::GetCapturedStderr()),
            std::vector<std::string>{
                "Config::readConfig(): Cannot open Quorvex configuration file '" + absent + "'."});
  EXPECT_EQ(qx::Config::getInstance().getFrameTime(), 33);
  unsetenv("QUORVEX_CONFIG");
}

// Checks the two stages apart: readConfig() joins the lines of the file into one text, then
// loadConfig() takes the settings out of it.
TEST(Config, FileLinesJoinSkippingCommentsAndBlankLinesWithCrlfEndings) {
  TempDir dir;
  // A '#' makes a comment when it is the first character of the line, so the line with a space
  // before it stays in the text. The last line has no line ending and must still be read.
  std::string file = dir.write("qx-config.txt",
                               "# a comment\r\n"
                               "\r\n"
                               "frame_time:25,\r\n"
                               " #not_a_comment:1,\r\n"
                               "window_title:My Game,\r\n"
                               "window_vertical_chars:30,\n"
                               "frame_time:99,");
  setenv("QUORVEX_CONFIG", file.c_str(), 1);
  qx::Config& c = qx::Config::getInstance();
  // The carriage returns are gone, but the spaces, including the one in the title, are still there
  // at this stage.
  EXPECT_EQ(c.readConfig(),
            "frame_time:25, #not_a_comment:1,window_title:My "
            "Game,window_vertical_chars:30,frame_time:99,");
  c.loadConfig("");
  // Both frame times reach the parser, and the first one wins, so 25 holds and 99 is ignored.
  EXPECT_EQ(c.getFrameTime(), 25);
  // The space that readConfig() kept is removed here, when the text is parsed.
  EXPECT_EQ(c.getWindowTitle(), "MyGame");
  EXPECT_EQ(c.getWindowVerticalChars(), 30);
  unsetenv("QUORVEX_CONFIG");
}

// Covers the fallback used when QUORVEX_CONFIG is unset: qx-config.txt, looked up relative to the
// working directory.
TEST(Config, DefaultFileNameIsReadFromTheWorkingDirectory) {
  TempDir dir;
  dir.write("qx-config.txt", "grid_width:7,\ngrid_height:3,\n");
  // An assertion that stops the test, since after a failed chdir() the load would look in some
  // other directory. The change lasts for the rest of the process.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  // A variable inherited from the environment would take the load to another file, so it is
  // cleared before loading.
  unsetenv("QUORVEX_CONFIG");
  qx::Config::getInstance().loadConfig("");
  EXPECT_EQ(qx::Config::getInstance().getGridWidth(), 7);
  EXPECT_EQ(qx::Config::getInstance().getGridHeight(), 3);
}

// Tries two things that can be opened but hold no configuration, first a directory and then a file
// of noise. Neither may change the settings checked.
TEST(Config, UnreadableOrBinaryFilesLeaveDefaults) {
  TempDir dir;
  setenv("QUORVEX_CONFIG", dir.path().c_str(), 1);  // a directory: opens, reads nothing
  qx::Config::getInstance().loadConfig("");
  EXPECT_EQ(qx::Config::getInstance().getFrameTime(), 33);

  std::string binary(512, '\0');
  // Since 37 is odd, i * 37 runs through all 256 byte values before repeating, so the 512 bytes
  // hold each value twice, among them zero bytes, newlines, commas, colons and '#'. The noise is
  // the same on every run.
  for (size_t i = 0; i < binary.size(); i++) binary[i] = static_cast<char>(i * 37);
  setenv("QUORVEX_CONFIG", dir.write("noise.bin", binary).c_str(), 1);
  testing::internal::CaptureStderr();
  qx::Config::getInstance().loadConfig("");
  // Ends the capture and drops its text: what is logged about the noise is not part of this check.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(qx::Config::getInstance().getWindowHorizontalPixels(), 1024);
  unsetenv("QUORVEX_CONFIG");
}

// Calls logConfig() on both sides of the level change, with the same settings, so the level alone
// decides whether the block appears.
TEST(Config, LogConfigWritesTheBlockAtLevelOne) {
  LogCapture capture;
  qx::Config& c = qx::Config::getInstance();
  // These four settings are moved off their defaults, so that their lines in the block prove the
  // current values are printed. The state appears there as the word "fullscreen", while its getter
  // gives 1.
  c.loadConfig("window_state:fullscreen,show_mouse:true,networking:false,random_seed:42,");
  c.logConfig();
  // Nothing may be written before the level is raised, neither by the load nor by logConfig().
  EXPECT_TRUE(capture.lines().empty());

  qx::LogManager::getInstance().setLogLevel(1);
  c.logConfig();
  // The whole block is compared, so the order, the indentation and the wording of its lines are
  // all fixed here, and a setting added to logConfig() needs its line in this list.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "-----------------------------------",
                                 "Quorvex configuration:",
                                 "  Window horizontal pixels: 1024",
                                 "  Window vertical pixels: 768",
                                 "  Window horizontal characters: 80",
                                 "  Window vertical characters: 24",
                                 "  Window background color: 0",
                                 "  Frame time: 33",
                                 "  Window style: 5",
                                 "  Window state: fullscreen",
                                 "  Window title: Quorvex",
                                 "  Show mouse: true",
                                 "  Headless: false",
                                 "  Font file: qx-font.ttf",
                                 "  Log file: quorvex.log",
                                 "  Random seed: 42",
                                 "  Networking: false",
                                 "  Scene graph: grid",
                                 "  Grid width: 20",
                                 "  Grid height: 8",
                                 "-----------------------------------",
                             }));
}
