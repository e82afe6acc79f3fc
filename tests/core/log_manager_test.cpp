/*
 * Drives the log manager through its public calls and compares the lines that come out, in a log
 * file or on standard error. The managers are singletons and read environment variables at
 * start-up, so the tests share process-wide state and set the variables first. LogCapture starts
 * the log when it is built, unless given false, and stops it when it goes out of scope. One test
 * runs the whole game loop, and another crashes child processes to see which lines survive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/events/EventStep.h"
#include "engine/world/Object.h"
#include "tests/support/LogCapture.h"
#include "tests/support/world.h"

using qxtest::LogCapture;
using qxtest::TempDir;

namespace {

// Writes a line during chosen frames of the loop and ends it after the last one.
class FrameWriter : public qx::Object {
 public:
  explicit FrameWriter(std::vector<int> frames) : m_frames(std::move(frames)) {}
  int eventHandler(const qx::Event* p_e) override {
    // The cast relies on the writer being registered for STEP_EVENT alone, since the event's type
    // is not checked.
    int step = static_cast<const qx::EventStep*>(p_e)->getStepCount();
    for (int frame : m_frames) {
      if (frame == step) qx::LogManager::getInstance().writeLog("frame line");
    }
    if (step >= m_frames.back()) qx::GameManager::getInstance().setGameOver();
    return 1;
  }

 private:
  // Must not be empty and must end with its largest frame: back() is read on each step and decides
  // when the loop ends.
  std::vector<int> m_frames;
};

}  // namespace

TEST(LogManager, PrefixesTimeAndFrameNumberWidenedPastFourDigits) {
  TempDir dir;
  setenv("QUORVEX_CONFIG", dir.write("qx-config.txt", "headless:true,frame_time:0,").c_str(), 1);
  LogCapture capture(false);
  qx::GameManager& game = qx::GameManager::getInstance();
  ASSERT_EQ(game.startUp(), 0);  // written in frame 0
  FrameWriter writer({99, 12345});
  game.registerInterest(&writer, qx::STEP_EVENT);
  game.run();  // frame time 0: no sleeping

  std::vector<std::string> raw = qxtest::readLines(capture.path());
  // Four earlier lines fill indexes 0 to 3, so the writer's two lines are at 4 and 5.
  ASSERT_EQ(raw.size(), 6u);
  const std::string time = "([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]";
  // One space follows the time, then the frame number right-aligned in four columns: 0 gives four
  // spaces in all, 99 gives three, and 12345 outgrows the column and leaves just the one.
  EXPECT_THAT(raw[0], testing::MatchesRegex(time + "    0 \\*+"));
  EXPECT_THAT(raw[4], testing::MatchesRegex(time + "   99 frame line"));
  EXPECT_THAT(raw[5], testing::MatchesRegex(time + " 12345 frame line"));
  unsetenv("QUORVEX_CONFIG");
}

TEST(LogManager, ReturnsMessageLengthAndFiltersLevelsAboveVerbosity) {
  LogCapture capture;
  qx::LogManager& log = qx::LogManager::getInstance();
  // The result counts the formatted message without the time and frame prefix: "12 apples" is 9
  // characters. A message above the log level gives 0 and writes nothing, while one equal to it
  // passes.
  EXPECT_EQ(log.writeLog("%d apples", 12), 9);
  EXPECT_EQ(log.writeLog(1, "hidden at verbosity 0"), 0);
  log.setLogLevel(5);
  EXPECT_EQ(log.writeLog(5, "shown"), 5);
  EXPECT_EQ(log.writeLog(6, "too detailed"), 0);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"12 apples", "shown"}));
}

TEST(LogManager, EnvironmentNamesTheFileOverTheConfiguredOne) {
  TempDir dir;
  std::string configured = dir.path() + "/configured.log";
  qx::Config::getInstance().loadConfig("logfile:" + configured + ",");
  LogCapture capture;
  qx::LogManager::getInstance().writeLog("where am I");
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"where am I"});
  EXPECT_FALSE(std::ifstream(configured).good());
}

TEST(LogManager, TruncatesAnExistingFile) {
  LogCapture capture(false);
  // The temporary stream closes at the end of this statement, so the old lines are on disk before
  // startUp() opens the same path.
  std::ofstream(capture.path()) << "old line 1\nold line 2\n";
  qx::LogManager& log = qx::LogManager::getInstance();
  ASSERT_EQ(log.startUp(), 0);
  log.setFlush(true);
  log.writeLog("new line");
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"new line"});
}

TEST(LogManager, EmptyEnvironmentNameFailsWithWarningOnStandardError) {
  setenv("QUORVEX_LOG", "", 1);
  testing::internal::CaptureStderr();
  int result = qx::LogManager::getInstance().startUp();
  std::vector<std::string> err = qxtest::strippedLines(testing::internal::GetCapturedStderr());
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(qx::LogManager::getInstance().isStarted());
  EXPECT_EQ(err,
            std::vector<std::string>{"LogManager::startup(): Warning! Unable to open file ''."});
  unsetenv("QUORVEX_LOG");
}

TEST(LogManager, LinesBeforeStartUpAndAfterShutDownGoToStandardError) {
  qx::LogManager& log = qx::LogManager::getInstance();
  testing::internal::CaptureStderr();
  log.writeLog("before %s", "start");
  std::string err = testing::internal::GetCapturedStderr();
  // MatchesRegex must match the whole text, so this one line, its newline included, is all that
  // was written. Even without a started log it carries the usual prefix, with frame 0.
  EXPECT_THAT(err, testing::MatchesRegex("[0-9]{2}:[0-9]{2}:[0-9]{2}    0 before start\n"));

  {
    LogCapture capture;
    log.writeLog("to the file");
  }
  testing::internal::CaptureStderr();
  log.writeLog("after stop");
  EXPECT_EQ(qxtest::strippedLines(testing::internal::GetCapturedStderr()),
            std::vector<std::string>{"after stop"});
}

TEST(LogManager, SecondStartUpWarnsAndFails) {
  LogCapture capture;
  EXPECT_EQ(qx::LogManager::getInstance().startUp(), -1);
  EXPECT_TRUE(qx::LogManager::getInstance().isStarted());
  EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                 "LogManager::startup(): Warning! LogManager already started."});
}

TEST(LogManager, ShutDownWithoutStartWritesOnlyLevelledLines) {
  qx::LogManager& log = qx::LogManager::getInstance();
  testing::internal::CaptureStderr();
  log.shutDown();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // There is no early return for a log that was not started: at level 5 the stop writes both the
  // warning and the usual success line.
  log.setLogLevel(5);
  testing::internal::CaptureStderr();
  log.shutDown();
  EXPECT_EQ(qxtest::strippedLines(testing::internal::GetCapturedStderr()),
            (std::vector<std::string>{"Manager::shutDown(): Warning! LogManager not started.",
                                      "LogManager::shutDown(): successfully stopped."}));
}

TEST(LogManager, StartAndStopLinesAtLevelFive) {
  qx::LogManager& log = qx::LogManager::getInstance();
  // Set before the capture is built, because the start line is written while the capture starts
  // the log and would otherwise be filtered out.
  log.setLogLevel(5);
  LogCapture capture;
  log.shutDown();
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"LogManager::startUp(): successfully started.",
                                      "LogManager::shutDown(): successfully stopped."}));
}

// Start-up lines are in the file as soon as they are written, before any flush was asked for:
// a start-up that hangs or crashes leaves them behind.
TEST(LogManager, LinesWrittenBeforeTheGameStartedAreInTheFileAtOnce) {
  LogCapture capture;
  qx::LogManager& log = qx::LogManager::getInstance();
  log.setFlush(false);
  // The promise covers the time before the game has started, so a game left running would make the
  // check meaningless.
  ASSERT_FALSE(qx::GameManager::getInstance().isStarted());
  log.writeLog("starting up");
  EXPECT_EQ(qxtest::readLines(capture.path()).size(), 1u);
}

// A program that crashes keeps the lines it wrote, though nothing asked for them to be
// flushed: the crash signal writes them out before the program ends as it would have.
TEST(LogManagerDeathTest, ACrashKeepsTheLinesWrittenSoFar) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child shares this test's paths
  for (int signal : {SIGABRT, SIGSEGV, SIGFPE}) {
    TempDir dir;
    std::string log_file = dir.path() + "/crash.log";
    setenv("QUORVEX_CONFIG",
           dir.write("qx-config.txt", "headless:true,frame_time:0,logfile:" + log_file + ",").c_str(),
           1);
    // The block runs in a forked child that inherits the environment set above. EXPECT_DEATH
    // matches the child's standard error, which is why the text is printed there too; the parent
    // reads the file afterwards.
    EXPECT_DEATH(
        {
          qx::GameManager::getInstance().startUp();
          qx::LogManager::getInstance().setFlush(false);
          qx::LogManager::getInstance().writeLog("the last words");
          std::fprintf(stderr, "the last words\n");
          std::raise(signal);
        },
        "the last words")
        << signal;
    std::vector<std::string> lines = qxtest::readLines(log_file);
    ASSERT_FALSE(lines.empty()) << signal;
    EXPECT_NE(lines.back().find("the last words"), std::string::npos) << signal;
    unsetenv("QUORVEX_CONFIG");
  }
}
