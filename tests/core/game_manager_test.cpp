#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/core/platform.h"
#include "engine/events/EventStep.h"
#include "engine/events/NetworkManager.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/poll.h"

using qxtest::LogCapture;
using qxtest::TempDir;

namespace {

// Points the configuration at a file holding `text` for one test. These tests run headless
// (no window) unless the text says otherwise; the display has tests of its own.
class ConfigFile {
 public:
  explicit ConfigFile(const std::string& text) {
    std::string all = text.find("headless") == std::string::npos ? "headless:true,\n" + text : text;
    setenv("QUORVEX_CONFIG", m_dir.write("qx-config.txt", all).c_str(), 1);
  }
  ~ConfigFile() { unsetenv("QUORVEX_CONFIG"); }

 private:
  TempDir m_dir;
};

// Runs `work` in every frame with that frame's step number and ends the loop after `frames`.
class Stepper : public qx::Object {
 public:
  Stepper(int frames, std::function<void(int)> work = nullptr)
      : m_frames(frames), m_work(std::move(work)) {
    qx::GameManager::getInstance().registerInterest(this, qx::STEP_EVENT);
  }
  int eventHandler(const qx::Event* p_e) override {
    int step = static_cast<const qx::EventStep*>(p_e)->getStepCount();
    steps.push_back(step);
    if (m_work) m_work(step);
    if (static_cast<int>(steps.size()) >= m_frames) qx::GameManager::getInstance().setGameOver();
    return 1;
  }
  std::vector<int> steps;

 private:
  int m_frames;
  std::function<void(int)> m_work;
};

const std::vector<std::string> BANNER = {
    "****************************************************",
    "** Quorvex version 4.22 **",
    "** Game engine started **",
    "****************************************************",
};

int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
  return n;
}

}  // namespace

TEST(GameManager, StartAndStopAtDefaultVerbosityWriteOnlyTheBanners) {
  ConfigFile config("frame_time:20,");
  LogCapture capture(false);
  qx::GameManager& gm = qx::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  EXPECT_TRUE(gm.isStarted());
  EXPECT_TRUE(qx::LogManager::getInstance().isStarted());
  EXPECT_EQ(gm.getFrameTime(), 20);
  EXPECT_FALSE(gm.getGameOver());
  gm.shutDown();
  EXPECT_FALSE(gm.isStarted());
  EXPECT_FALSE(qx::LogManager::getInstance().isStarted());
  EXPECT_TRUE(gm.getGameOver());

  std::vector<std::string> want = BANNER;
  want.push_back("****************************************************");
  want.push_back("** Game engine stopped **");
  EXPECT_EQ(capture.lines(), want);
}

TEST(GameManager, StartUpLinesInOrderAtFullVerbosity) {
  ConfigFile config("random_seed:1234,");
  LogCapture capture(false);
  qx::LogManager::getInstance().setLogLevel(10);
  std::string cwd;
  ASSERT_EQ(qx::workingDirectory(cwd), 0);
  ASSERT_EQ(qx::GameManager::getInstance().startUp(), 0);

  std::vector<std::string> lines = capture.lines();
  lines.erase(lines.begin());  // the log manager's own start line
  ASSERT_GE(lines.size(), 4u + 21u + 6u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), BANNER);
  EXPECT_EQ(lines[4], "-----------------------------------");
  EXPECT_EQ(lines[16], "  Headless: true");
  EXPECT_EQ(lines[19], "  Random seed: 1234");
  EXPECT_EQ(lines[24], "-----------------------------------");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 25, lines.end()),
            (std::vector<std::string>{
                "Working directory:",
                "  " + cwd,
                "Log Manager started.",
                "GameManager::startUp(): frame time is 33 milliseconds",
                "DisplayManager::startUp(): no graphics in headless mode.",
                "DisplayManager::startUp(): successfully started.",
                "Display manager started.",
                "InputManager::startUp(): no input in headless mode.",
                "InputManager::startUp(): successfully started.",
                "Input manager started.",
                "NetworkManager::startUp(): successfully started.",
                "Network manager started.",
                "RM::startUp(): successfully started.",
                "Resource manager started.",
                "Scenegraph configuration: GRID",
                "Grid::startUp(): m_num_cols 0, m_num_rows 0",
                "WorldManager::startUp(): successfully started.",
                "World manager started.",
                "PathManager::startUp(): successfully started.",
                "Path manager started.",
                "Scenegraph configuration: GRID",  // the boundary set to the window's cells
                "Grid::startUp(): m_num_cols 4, m_num_rows 3",
                "GameManager()::startUp(): srand() seed with 1234",
                "GameManager successfully started.",
            }));
}

// The network manager starts after the input manager and stops before it, only when the
// configuration's networking is on.
static void checkNetworkManagerRuns(bool networking) {
  ConfigFile config(networking ? "networking:true," : "networking:false,");
  LogCapture capture(false);
  qx::GameManager& gm = qx::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  qx::LogManager::getInstance().setLogLevel(1);
  EXPECT_EQ(qx::NetworkManager::getInstance().isStarted(), networking);
  gm.shutDown();
  EXPECT_FALSE(qx::NetworkManager::getInstance().isStarted());
  std::vector<std::string> lines = capture.lines();
  auto at = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  ASSERT_LT(at("Input manager stopped"), static_cast<long>(lines.size()));
  if (networking) {
    EXPECT_LT(at("Resource manager stopped"), at("Network manager stopped"));
    EXPECT_LT(at("Network manager stopped"), at("Input manager stopped"));
  } else {
    EXPECT_FALSE(capture.has("Network manager stopped"));
  }
}

TEST(GameManager, NetworkManagerRunsWithNetworking) {
  checkNetworkManagerRuns(true);
}

TEST(GameManager, NetworkManagerLeftAloneWithoutNetworking) {
  checkNetworkManagerRuns(false);
}

TEST(GameManager, SecondStartUpWarnsAndFails) {
  ConfigFile config("");
  LogCapture capture(false);
  qx::GameManager& gm = qx::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  EXPECT_EQ(gm.startUp(), -1);
  EXPECT_EQ(capture.lines().back(),
            "GameManager::startup(): Warning! GameManager already started.");
}

TEST(GameManager, UnwritableLogFailsStartUpOnStandardError) {
  TempDir dir;
  std::string path = dir.path() + "/no/such/dir/quorvex.log";
  setenv("QUORVEX_LOG", path.c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(qx::GameManager::getInstance().startUp(), -1);
  EXPECT_EQ(qxtest::strippedLines(testing::internal::GetCapturedStderr()),
            (std::vector<std::string>{
                "LogManager::startup(): Warning! Unable to open file '" + path + "'.",
                "GameManager::startUp(): Error! Starting log manager."}));
  EXPECT_FALSE(qx::GameManager::getInstance().isStarted());
  unsetenv("QUORVEX_LOG");
}

TEST(GameManager, WorkingDirectoryTooLongForTheBuffer) {
  TempDir dir;
  std::string deep = dir.path();
  while (deep.size() < 300) deep += "/" + std::string(40, 'd');
  ASSERT_EQ(system(("mkdir -p '" + deep + "'").c_str()), 0);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  ConfigFile config("");
  LogCapture capture(false);
  qx::LogManager::getInstance().setLogLevel(1);
  ASSERT_EQ(qx::GameManager::getInstance().startUp(), 0);
  EXPECT_EQ(capture.count("  (full path too long)"), 1);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
}

struct SeedCase {
  const char* config;
  bool seeded;     // a seed line is written
  int known_seed;  // the sequence rand() follows afterwards, or 0 for "from the clock"
};

void PrintTo(const SeedCase& c, std::ostream* out) {
  *out << c.config;
}

std::string seedCaseName(const testing::TestParamInfo<SeedCase>& info) {
  static const char* const NAMES[] = {"Configured", "FromTheClock", "LeftAlone"};
  return NAMES[info.index];
}

class GameManagerSeed : public testing::TestWithParam<SeedCase> {};

TEST_P(GameManagerSeed, SeedsTheRandomNumbers) {
  const SeedCase& c = GetParam();
  ConfigFile config(c.config);
  LogCapture capture(false);
  qx::LogManager::getInstance().setLogLevel(10);
  std::srand(987654);  // a state that no case should leave behind
  long long before = qx::calendarTime();
  ASSERT_EQ(qx::GameManager::getInstance().startUp(), 0);
  long long after = qx::calendarTime();
  int first = std::rand();

  int seed_lines = countPrefix(capture.lines(), "GameManager()::startUp(): srand() seed with ");
  EXPECT_EQ(seed_lines, c.seeded ? 1 : 0);
  if (c.known_seed != 0) {
    std::srand(c.known_seed);
    EXPECT_EQ(first, std::rand());
  } else if (c.seeded) {
    bool matches_clock = false;
    for (long long t = before; t <= after; t++) {
      std::srand(static_cast<unsigned>(t));
      matches_clock = matches_clock || std::rand() == first;
    }
    EXPECT_TRUE(matches_clock);
  } else {
    std::srand(987654);
    EXPECT_EQ(first, std::rand());  // left alone
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GameManagerSeed,
                         testing::Values(SeedCase{"random_seed:42,", true, 42},
                                         SeedCase{"random_seed:0,", true, 0},
                                         SeedCase{"random_seed:-1,", false, 0}),
                         seedCaseName);

TEST(GameManager, StepEventsCarryTheFrameNumberAndGameOverEndsTheLoop) {
  ConfigFile config("frame_time:2,");
  LogCapture capture(false);
  qx::GameManager& gm = qx::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  gm.setGameOver(true);  // forgotten: run() always starts afresh
  Stepper stepper(5);
  gm.run();
  EXPECT_EQ(stepper.steps, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(gm.getStepCount(), 5);
}

TEST(GameManager, LateFramesAreReportedExceptTheFirst) {
  ConfigFile config("frame_time:5,");
  LogCapture capture(false);
  ASSERT_EQ(qx::GameManager::getInstance().startUp(), 0);
  Stepper stepper(3, [](int) { qx::sleepMilliseconds(20); });
  qx::GameManager::getInstance().run();
  EXPECT_EQ(
      countPrefix(capture.lines(), "GameManager::run(): Can't keep up! frame_time 5 ms, split "),
      2);
}

TEST(GameManager, FrameTimeZeroNeverSleepsNorReports) {
  ConfigFile config("frame_time:0,");
  LogCapture capture(false);
  ASSERT_EQ(qx::GameManager::getInstance().startUp(), 0);
  Stepper stepper(200, [](int step) {
    if (step % 50 == 0) qx::sleepMilliseconds(3);
  });
  qx::GameManager::getInstance().run();
  EXPECT_EQ(stepper.steps.size(), 200u);
  EXPECT_EQ(countPrefix(capture.lines(), "GameManager::run(): Can't keep up!"), 0);
}

TEST(GameManager, WorldSizedToTheWindowMovedEachFrameAndEmptiedAtShutDown) {
  ConfigFile config("window_horizontal_chars:100,window_vertical_chars:30,");
  LogCapture capture(false);
  qx::GameManager& gm = qx::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  qx::WorldManager& world = qx::WorldManager::getInstance();
  EXPECT_TRUE(world.isStarted());
  EXPECT_EQ(world.getBoundary(), qx::Box(qx::Vector(0, 0), 100, 30));
  EXPECT_EQ(world.getView(), qx::Box(qx::Vector(0, 0), 100, 30));
  EXPECT_EQ(world.getViewSlack(), qx::Vector(1.0f / 3.0f, 1.0f / 3.0f));

  auto* p_stepper = new Stepper(3);
  p_stepper->setVelocity(qx::Vector(1, 0));
  gm.run();
  EXPECT_EQ(p_stepper->getPosition(), qx::Vector(4, 1));
  gm.shutDown();
  EXPECT_FALSE(world.isStarted());
  EXPECT_EQ(world.getAllObjects(true).getCount(), 0);
}

TEST(GameManager, AStopRequestOutlastsTheStartOfTheLoop) {
  ConfigFile config("frame_time:1,");
  LogCapture capture(false);
  qx::GameManager& gm = qx::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  gm.requestStop();  // e.g. a termination signal before the loop runs
  Stepper stepper(1000);
  gm.run();
  EXPECT_EQ(stepper.steps.size(), 1u);
  gm.run();  // and every later loop
  EXPECT_EQ(stepper.steps.size(), 2u);
}

namespace {

using SteadyClock = std::chrono::steady_clock;

double millisecondsBetween(SteadyClock::time_point start, SteadyClock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// Far longer than any test may take: a sleep of this length ends only by a wake.
const long long FOREVER_MS = 10 * 60 * 1000;

// Sleeps the loop's sleep on this thread while another thread, once the sleep is about to
// begin, asks for a stop with `stop`; true when the sleep ended by a wake. Should the wake never
// come, the test's own wake ends the sleep after a generous deadline, and the answer is false.
bool stopWakesASleep(void (*stop)()) {
  qx::clearWake();
  std::atomic<bool> about_to_sleep{false}, slept{false};
  bool rescued = false;
  std::thread outside([&] {
    qxtest::waitUntil([&] { return about_to_sleep.load(); }, 30, 1);
    stop();
    rescued = !qxtest::waitUntil([&] { return slept.load(); }, 60, 5);
    if (rescued) qx::wakeSleep();
  });
  about_to_sleep = true;
  bool woken = qx::sleepUnlessWoken(FOREVER_MS);
  slept = true;
  outside.join();
  return woken && !rescued;
}

}  // namespace

// The loop sleeps out each frame in the sleep that a wake ends: a wake given during a frame is
// used up by that frame's sleep, which therefore ended at once.
TEST(GameManager, AWakeDuringAFrameEndsThatFramesSleep) {
  ConfigFile config("frame_time:1000,");
  LogCapture capture(false);
  ASSERT_EQ(qx::GameManager::getInstance().startUp(), 0);
  bool left_for_the_next_frame = true;
  Stepper stepper(2, [&](int step) {
    if (step == 0) qx::wakeSleep();
    if (step == 1) left_for_the_next_frame = qx::sleepUnlessWoken(0);
  });
  qx::GameManager::getInstance().run();
  EXPECT_EQ(stepper.steps.size(), 2u);
  EXPECT_FALSE(left_for_the_next_frame);
}

TEST(GameManager, GameOverInAStepEndsTheLoopWithoutSleepingOutTheFrame) {
  ConfigFile config("frame_time:1000,");
  LogCapture capture(false);
  qx::GameManager& gm = qx::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  SteadyClock::time_point run_started = SteadyClock::now();
  SteadyClock::time_point last_step;
  Stepper stepper(2, [&last_step](int) { last_step = SteadyClock::now(); });
  gm.run();
  EXPECT_EQ(stepper.steps.size(), 2u);
  // The first frame still sleeps its second; the last one, which set game over, skips its
  // sleep: the wake its game over gave is still unused.
  EXPECT_GE(millisecondsBetween(run_started, last_step), 900);
  EXPECT_TRUE(qx::sleepUnlessWoken(0));
}

// Each way of ending the game from outside the loop wakes the loop's sleep, from whatever thread
// it comes; a sleep in progress ends at once, and one about to begin does not begin.
namespace {

struct StopRoute {
  const char* name;
  void (*stop)();
  bool (*seen)();  // what the loop makes of it afterwards
};

void PrintTo(const StopRoute& route, std::ostream* out) {
  *out << route.name;
}

bool gameIsOver() {
  return qx::GameManager::getInstance().getGameOver();
}

bool laterLoopsEndAfterOneFrame() {
  Stepper stepper(1000);
  qx::GameManager::getInstance().run();
  return stepper.steps.size() == 1;
}

void sendTerminationToThisThread() {
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
  kill(getpid(), SIGTERM);
}

}  // namespace

class GameManagerStop : public testing::TestWithParam<StopRoute> {};

TEST_P(GameManagerStop, WakesTheLoopsSleepFromAnotherThread) {
  ConfigFile config("");
  LogCapture capture(false);
  qx::GameManager& gm = qx::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  gm.catchStopSignals();
  // The handler runs on whichever thread the system picks (the game has the audio's threads as
  // well), so the sleep is not always the call the signal interrupts. Here it never is: only the
  // thread that sends the signal takes it.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, nullptr);
  EXPECT_TRUE(stopWakesASleep(GetParam().stop));
  std::signal(SIGTERM, SIG_DFL);
  pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
  EXPECT_TRUE(GetParam().seen());
}

INSTANTIATE_TEST_SUITE_P(
    Routes, GameManagerStop,
    testing::Values(
        StopRoute{"GameOver", [] { qx::GameManager::getInstance().setGameOver(); }, gameIsOver},
        StopRoute{"StopRequest", [] { qx::GameManager::getInstance().requestStop(); },
                  laterLoopsEndAfterOneFrame},
        StopRoute{"TerminationSignal", sendTerminationToThisThread, laterLoopsEndAfterOneFrame}),
    [](const testing::TestParamInfo<StopRoute>& info) { return info.param.name; });

TEST(GameManager, AGameOverLeftFromAnEarlierLoopDoesNotCutTheNextLoopsSleeps) {
  ConfigFile config("frame_time:200,");
  LogCapture capture(false);
  qx::GameManager& gm = qx::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  gm.setGameOver();  // before the loop: forgotten, and so is its wake
  SteadyClock::time_point second_step;
  Stepper stepper(2, [&second_step](int step) {
    if (step == 1) second_step = SteadyClock::now();
  });
  SteadyClock::time_point started = SteadyClock::now();
  gm.run();
  EXPECT_GE(millisecondsBetween(started, second_step), 180);
}

// A world kept in step with another one: the loop neither steps nor updates it, and calls the
// outside turn once a frame instead; the world takes only the steps and updates that turn gives
// it, numbered as the turn says. Back in the loop's stepping, the outside turn is forgotten.
TEST(GameManager, AWorldSteppedFromOutsideTakesOnlyTheStepsItIsGiven) {
  ConfigFile config("frame_time:1,");
  LogCapture capture(false);
  qx::GameManager& gm = qx::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  EXPECT_EQ(gm.getStepping(), qx::GameManager::LOOP_STEPS);
  auto* p_stepper = new Stepper(5);
  p_stepper->setVelocity(qx::Vector(1, 0));
  const qx::Vector start = p_stepper->getPosition();
  int turns = 0;
  gm.setStepping(qx::GameManager::STEPPED_FROM_OUTSIDE, [&] {
    // One of the other world's frames every other frame of this loop.
    if (turns % 2 == 1) {
      gm.stepWorld(100 + turns);
      gm.updateWorld();
    }
    if (++turns == 6) gm.setGameOver();
  });
  EXPECT_EQ(gm.getStepping(), qx::GameManager::STEPPED_FROM_OUTSIDE);
  gm.run();
  EXPECT_EQ(turns, 6);
  EXPECT_EQ(p_stepper->steps, (std::vector<int>{101, 103, 105}));
  EXPECT_TRUE(p_stepper->getPosition() == start + qx::Vector(3, 0));

  gm.setStepping(qx::GameManager::LOOP_STEPS);
  gm.run();  // until the stepper has had five steps
  EXPECT_EQ(turns, 6);
  EXPECT_EQ(p_stepper->steps, (std::vector<int>{101, 103, 105, 0, 1}));
  EXPECT_TRUE(p_stepper->getPosition() == start + qx::Vector(5, 0));
  gm.shutDown();  // the world deletes the stepper
}
