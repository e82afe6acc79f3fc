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
std::string str(bool v) {
  return v ? "true" : "false";
}

struct Case {
  const char* name;
  const char* text;    // the configuration text handed to loadConfig
  Getter get;          // reads the setting under test
  const char* expect;  // its expected value, as text
  const char* logged;  // the one line written, or "" for none
};

const Getter FRAME_TIME = [](const qx::Config& c) { return str(c.getFrameTime()); };
const Getter H_CHARS = [](const qx::Config& c) { return str(c.getWindowHorizontalChars()); };
const Getter TITLE = [](const qx::Config& c) { return c.getWindowTitle(); };
const Getter SHOW_MOUSE = [](const qx::Config& c) { return str(c.getShowMouse()); };
const Getter STYLE = [](const qx::Config& c) { return str(c.getWindowStyle()); };
const Getter STATE = [](const qx::Config& c) { return str(c.getWindowState()); };
const Getter COLOR = [](const qx::Config& c) { return str(c.getWindowBackgroundColor()); };
const Getter SCALE = [](const qx::Config& c) { return std::to_string(c.getFontScale()); };
const Getter SEED = [](const qx::Config& c) { return str(c.getRandomSeed()); };
const Getter NETWORKING = [](const qx::Config& c) { return str(c.getNetworking()); };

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
    {"frame time letters", "frame_time:fast,", FRAME_TIME, "0", ""},
    {"first of doubled key", "frame_time:10,frame_time:50,", FRAME_TIME, "10", ""},
    {"colon without value keeps default", "frame_time:,", FRAME_TIME, "33", ""},
    {"font scale float", "font_scale:1.5,", SCALE, "1.500000", ""},
    {"negative seed", "random_seed:-1,", SEED, "-1", ""},
    {"networking off", "networking:false,", NETWORKING, "false", ""},
    {"garbage", ",,::,;;%%,\x01\x02:\x03,", FRAME_TIME, "33", ""},
    // an entry of colons alone ends the parse: what follows is never read
    {"colons end the list", "frame_time:20,::,window_horizontal_chars:100,", H_CHARS, "80", ""},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

}  // namespace

// Every case runs in a process of its own (CTest runs each separately), so each starts from
// the defaults.
class ConfigText : public testing::TestWithParam<Case> {};

TEST_P(ConfigText, Applies) {
  const Case& c = GetParam();
  testing::internal::CaptureStderr();
  qx::Config& config = qx::Config::getInstance();
  config.loadConfig(c.text);
  std::vector<std::string> err = qxtest::strippedLines(testing::internal::GetCapturedStderr());
  std::vector<std::string> want;
  if (*c.logged) want.push_back(c.logged);
  EXPECT_EQ(c.get(config), c.expect);
  EXPECT_EQ(err, want);
  EXPECT_EQ(config.getConfig(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigText, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(Config, DefaultsWithoutAFile) {
  TempDir dir;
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
  unsetenv("QUORVEX_CONFIG");
}

TEST(Config, MissingFileNamedByEnvironmentIsReportedAtLevelOne) {
  TempDir dir;
  std::string absent = dir.path() + "/nothing-here.txt";
  setenv("QUORVEX_CONFIG", absent.c_str(), 1);
  qx::LogManager::getInstance().setLogLevel(1);
  testing::internal::CaptureStderr();
  qx::Config::getInstance().loadConfig("");
  EXPECT_EQ(qxtest::strippedLines(testing::internal::GetCapturedStderr()),
            std::vector<std::string>{
                "Config::readConfig(): Cannot open Quorvex configuration file '" + absent + "'."});
  EXPECT_EQ(qx::Config::getInstance().getFrameTime(), 33);
  unsetenv("QUORVEX_CONFIG");
}

TEST(Config, FileLinesJoinSkippingCommentsAndBlankLinesWithCrlfEndings) {
  TempDir dir;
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
  EXPECT_EQ(c.readConfig(),
            "frame_time:25, #not_a_comment:1,window_title:My "
            "Game,window_vertical_chars:30,frame_time:99,");
  c.loadConfig("");
  EXPECT_EQ(c.getFrameTime(), 25);
  EXPECT_EQ(c.getWindowTitle(), "MyGame");
  EXPECT_EQ(c.getWindowVerticalChars(), 30);
  unsetenv("QUORVEX_CONFIG");
}

TEST(Config, DefaultFileNameIsReadFromTheWorkingDirectory) {
  TempDir dir;
  dir.write("qx-config.txt", "grid_width:7,\ngrid_height:3,\n");
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  unsetenv("QUORVEX_CONFIG");
  qx::Config::getInstance().loadConfig("");
  EXPECT_EQ(qx::Config::getInstance().getGridWidth(), 7);
  EXPECT_EQ(qx::Config::getInstance().getGridHeight(), 3);
}

TEST(Config, UnreadableOrBinaryFilesLeaveDefaults) {
  TempDir dir;
  setenv("QUORVEX_CONFIG", dir.path().c_str(), 1);  // a directory: opens, reads nothing
  qx::Config::getInstance().loadConfig("");
  EXPECT_EQ(qx::Config::getInstance().getFrameTime(), 33);

  std::string binary(512, '\0');
  for (size_t i = 0; i < binary.size(); i++) binary[i] = static_cast<char>(i * 37);
  setenv("QUORVEX_CONFIG", dir.write("noise.bin", binary).c_str(), 1);
  testing::internal::CaptureStderr();
  qx::Config::getInstance().loadConfig("");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(qx::Config::getInstance().getWindowHorizontalPixels(), 1024);
  unsetenv("QUORVEX_CONFIG");
}

TEST(Config, LogConfigWritesTheBlockAtLevelOne) {
  LogCapture capture;
  qx::Config& c = qx::Config::getInstance();
  c.loadConfig("window_state:fullscreen,show_mouse:true,networking:false,random_seed:42,");
  c.logConfig();
  EXPECT_TRUE(capture.lines().empty());

  qx::LogManager::getInstance().setLogLevel(1);
  c.logConfig();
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
