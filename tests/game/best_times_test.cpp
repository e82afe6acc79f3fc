// Best times: the store in the player's folder (kept between runs, written whole, a damaged
// file set aside, a folder that cannot be written), and the game recording a player's levels
// and whole games on the level-clear screens, never the autopilot's.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/events/EventCollision.h"
#include "game/Autopilot.h"
#include "game/BestTimes.h"
#include "game/GameStart.h"
#include "game/LevelClearScreen.h"
#include "game/LevelManager.h"
#include "game/MissileSilo.h"
#include "tests/game/GameHarness.h"
#include "tests/support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int warnings(const qxtest::LogCapture& log) {
  int n = 0;
  for (const std::string& line : log.lines()) n += line.rfind("BestTimes: Warning!", 0) == 0;
  return n;
}

TEST(BestTimesStore, KeepsTheBestOfEachRecordAcrossRuns) {
  qxtest::LogCapture log;
  qxtest::TempDir home;
  const std::string folder = home.path() + "/data/halvorn";  // made by the first save
  {
    BestTimes best(folder);
    best.load();
    EXPECT_EQ(best.getLevelSteps(1), 0);
    EXPECT_TRUE(best.recordLevel(1, 300, 3));
    EXPECT_FALSE(best.recordLevel(1, 400, 1));  // slower, but with fewer missiles
    EXPECT_FALSE(best.recordLevel(1, 300, 2));  // as fast is not a new best
    EXPECT_TRUE(best.recordLevel(1, 250, 2));
    EXPECT_TRUE(best.recordLevel(2, 500, 4));
    EXPECT_TRUE(best.recordGame(5000));
    EXPECT_FALSE(best.recordGame(6000));
    EXPECT_TRUE(best.isKept());
  }
  EXPECT_EQ(readText(folder + "/best-times.txt"),
            "halvorn best times 1\nlevel 1 250 1\nlevel 2 500 4\ngame 5000\nend\n");
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"best-times.txt"});  // no temporary left

  BestTimes again(folder);
  again.load();
  EXPECT_EQ(again.getLevelSteps(1), 250);
  EXPECT_EQ(again.getLevelMissiles(1), 1);
  EXPECT_EQ(again.getLevelSteps(2), 500);
  EXPECT_EQ(again.getLevelMissiles(2), 4);
  EXPECT_EQ(again.getLevelSteps(3), 0);
  EXPECT_EQ(again.getGameSteps(), 5000);
  EXPECT_FALSE(again.recordLevel(2, 501, 5));
  EXPECT_EQ(warnings(log), 0);
}

TEST(BestTimesStore, ADamagedFileIsSetAsideWithOneWarningAndAFreshOneStarted) {
  struct Case {
    const char* what;
    std::string text;
    bool directory;  // a directory where the file should be
  };
  const std::string head = "halvorn best times 1\n";
  const std::vector<Case> cases = {
      {"not ours", "hello\n", false},
      {"empty", "", false},
      {"a later format", "halvorn best times 2\nlevel 1 250 1\nend\n", false},
      {"cut in a line", head + "level 1 250 1\nlevel 2 5", false},
      {"cut after a line", head + "level 1 250 1\n", false},
      {"negative steps", head + "level 1 -250 1\nend\n", false},
      {"no missiles", head + "level 1 250 0\nend\n", false},
      {"level 0", head + "level 0 250 1\nend\n", false},
      {"level 51", head + "level 51 250 1\nend\n", false},
      {"a level twice", head + "level 1 250 1\nlevel 1 200 2\nend\n", false},
      {"a number too large", head + "game 99999999999999999999\nend\n", false},
      {"a word too many", head + "level 1 250 1 7\nend\n", false},
      {"an unknown record", head + "score 12\nend\n", false},
      {"Windows line ends", "halvorn best times 1\r\nlevel 1 250 1\r\nend\r\n", false},
      {"binary", std::string("\0\xff\x7f\n", 4), false},
      {"far too long", head + std::string(20000, '#') + "\nend\n", false},
      {"a directory", "", true},
  };
  qxtest::LogCapture log;
  qxtest::TempDir home;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = home.path() + "/" + std::to_string(&c - cases.data());
    const std::string file = folder + "/best-times.txt";
    fs::create_directories(folder);
    if (c.directory)
      fs::create_directories(file + "/inside");
    else
      std::ofstream(file, std::ios::binary) << c.text;
    const int warned = warnings(log);

    testing::internal::CaptureStderr();
    BestTimes best(folder);
    best.load();
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(warnings(log), warned + 1);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    const std::string line = log.lines().back();
    EXPECT_EQ(line.rfind("BestTimes: Warning! " + file + " cannot be read (", 0), 0u) << line;
    EXPECT_NE(line.find("); set aside as " + file + ".damaged, best times start afresh."),
              std::string::npos)
        << line;
    EXPECT_EQ(best.getLevelSteps(1), 0);
    EXPECT_EQ(best.getGameSteps(), 0);
    // Set aside as it was, and a fresh file with the next record.
    if (c.directory)
      EXPECT_TRUE(fs::is_directory(file + ".damaged/inside"));
    else
      EXPECT_EQ(readText(file + ".damaged"), c.text);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(best.recordLevel(1, 400, 2));
    EXPECT_TRUE(best.isKept());
    BestTimes again(folder);
    again.load();
    EXPECT_EQ(again.getLevelSteps(1), 400);
    EXPECT_EQ(warnings(log), warned + 1);
  }
}

TEST(BestTimesStore, AFolderThatCannotBeWrittenKeepsNothingAndSaysSoOnce) {
  qxtest::LogCapture log;
  qxtest::TempDir home;
  // A folder cannot be made below a file, whoever runs this.
  std::ofstream(home.path() + "/a-file") << "x";
  std::vector<std::string> folders = {home.path() + "/a-file/halvorn"};
  // Permissions do not bind every user (root): that folder is tried only where they do.
  const std::string read_only = home.path() + "/read-only";
  fs::create_directories(read_only);
  chmod(read_only.c_str(), 0555);
  if (!std::ofstream(read_only + "/probe"))
    folders.push_back(read_only);
  else
    std::cout << "[ note ] a read-only folder is writable for this user; not tried\n";

  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    const int warned = warnings(log);
    testing::internal::CaptureStderr();
    BestTimes best(folder);
    best.load();
    // Within the run the records still count.
    EXPECT_TRUE(best.recordLevel(1, 300, 2));
    EXPECT_TRUE(best.recordLevel(1, 200, 2));
    EXPECT_TRUE(best.recordGame(3000));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(best.isKept());
    EXPECT_EQ(best.getLevelSteps(1), 200);
    EXPECT_EQ(warnings(log), warned + 1);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    const std::string line = log.lines().back();
    EXPECT_EQ(line.rfind("BestTimes: Warning! best times cannot be kept in " + folder + " (", 0),
              0u)
        << line;
    EXPECT_TRUE(filesIn(folder).empty());
  }
  chmod(read_only.c_str(), 0755);

  // Nowhere to keep them at all.
  const int warned = warnings(log);
  testing::internal::CaptureStderr();
  BestTimes& game = BestTimes::keep("");
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(game.isKept());
  EXPECT_EQ(warnings(log), warned + 1);
  EXPECT_EQ(log.lines().back(),
            "BestTimes: Warning! best times cannot be kept in a folder (neither XDG_DATA_HOME nor "
            "HOME says where); they last only until the program ends.");
}

// Two programs clearing levels at the same time, each saving a few hundred times, while a
// third keeps reading: every reading finds a whole file, and both writers keep their records.
TEST(BestTimesStore, TwoProgramsSavingAtOnceLeaveAValidFile) {
  qxtest::LogCapture log;
  qxtest::TempDir home;
  const std::string folder = home.path() + "/halvorn";
  const int SAVES = 300;
  pid_t writers[2];
  for (int w = 0; w < 2; w++) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] != 0) continue;
    BestTimes best(folder);
    best.load();
    // Each writer has a level of its own, and both race on level 3.
    bool all_kept = true;
    for (int i = 0; i < SAVES; i++) {
      best.recordLevel(1 + w, 10000 - i, 5);
      best.recordLevel(3, 20000 - 2 * i - w, 5);
      all_kept = all_kept && best.isKept();
    }
    _exit(all_kept ? 0 : 1);
  }
  int readings = 0;
  int running = 2;
  while (running > 0) {
    BestTimes reader(folder);
    reader.load();
    readings++;
    running = 0;
    for (pid_t& writer : writers) {
      int status = 0;
      if (writer == 0) continue;
      if (waitpid(writer, &status, WNOHANG) == 0) {
        running++;
        continue;
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer could not save";
      writer = 0;
    }
  }
  EXPECT_EQ(warnings(log), 0) << "a reading found a damaged file (of " << readings << ")";
  EXPECT_FALSE(fs::exists(folder + "/best-times.txt.damaged"));
  BestTimes last(folder);
  last.load();
  EXPECT_EQ(warnings(log), 0);
  for (int level : {1, 2, 3}) {
    SCOPED_TRACE(level);
    EXPECT_GT(last.getLevelSteps(level), 0);
    EXPECT_EQ(last.getLevelMissiles(level), 5);
  }
  // Nothing half-written stays behind.
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"best-times.txt"});
}

TEST(BestTimesStore, ThePlayersFolderFollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;  // null: not set
    const char* home;
    std::string folder;
  };
  const Case cases[] = {
      {"/data", "/home/p", "/data/halvorn"},
      {nullptr, "/home/p", "/home/p/.local/share/halvorn"},
      {"", "/home/p", "/home/p/.local/share/halvorn"},
      {"relative/data", "/home/p", "/home/p/.local/share/halvorn"},  // to be ignored
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(BestTimes::playerFolder(), c.folder);
  }
}

TEST(BestTimesStore, TimesReadAsSecondsThenMinutes) {
  const std::pair<int, const char*> cases[] = {
      {0, "0.0 s"},     {33, "1.0 s"},    {120, "3.6 s"},   {1815, "55.0 s"},
      {1978, "59.9 s"}, {1979, "1:00.0"}, {2410, "1:13.0"}, {19800, "10:00.0"},
  };
  for (const auto& [steps, text] : cases) EXPECT_EQ(timeText(steps), text) << steps;
}

// The game played through the harness, with its records in a folder of the test's own.
class BestTimesInPlay : public gametest::GameHarness {
 protected:
  void SetUp() override {
    BestTimes::keep(m_home.path());
    start();
  }

  // Fires at the target and, unless `hit`, takes the missile away as a wall would.
  void fire(bool hit) {
    mouse(qx::CLICKED, qx::Mouse::LEFT, qx::Vector(40, 3));
    qx::Object* p_missile = first("missile");
    ASSERT_NE(p_missile, nullptr);
    if (!hit) {
      remove(p_missile);
      return;
    }
    qx::EventCollision collision(p_missile, first("target"), first("target")->getPosition());
    p_missile->eventHandler(&collision);
    ASSERT_EQ(count("LevelClearScreen"), 1);
  }
  LevelClearScreen* screen() const { return only<LevelClearScreen>("LevelClearScreen"); }
  // The screen's time, and the next level.
  void nextLevel() { frames(132); }

  qxtest::TempDir m_home;
};

// Level 1 takes all 20 missiles; level 2, granted one, takes that one.
TEST_F(BestTimesInPlay, APlayersLevelsAreRecordedWithTheirStepsAndMissiles) {
  (new GameStart)->start();
  for (int i = 0; i < 19; i++) ASSERT_NO_FATAL_FAILURE(fire(false));
  frames(30);
  ASSERT_NO_FATAL_FAILURE(fire(true));
  EXPECT_EQ(screen()->getTimeLine(), "TIME 0.9 s  NEW BEST");
  EXPECT_EQ(screen()->getGameLine(), "");
  EXPECT_THAT(newLines(), testing::Contains("BestTimes: level 1 cleared in 30 steps with 20 "
                                            "missiles; the best is 30 steps, 20 missiles"));
  nextLevel();
  frames(66);
  ASSERT_NO_FATAL_FAILURE(fire(true));
  EXPECT_EQ(screen()->getTimeLine(), "TIME 2.0 s  NEW BEST");

  BestTimes* p_best = BestTimes::game();
  EXPECT_EQ(p_best->getLevelSteps(1), 30);
  EXPECT_EQ(p_best->getLevelMissiles(1), 20);
  EXPECT_EQ(p_best->getLevelSteps(2), 66);
  EXPECT_EQ(p_best->getLevelMissiles(2), 1);
  EXPECT_EQ(readText(p_best->getFile()),
            "halvorn best times 1\nlevel 1 30 20\nlevel 2 66 1\nend\n");
}

TEST_F(BestTimesInPlay, TheAutopilotsGamesNeverCount) {
  (new GameStart)->start();
  new Autopilot;
  frames(3);
  if (!first("missile")) only<MissileSilo>("MissileSilo")->fire(qx::Vector(40, 3));
  qx::Object* p_missile = first("missile");
  ASSERT_NE(p_missile, nullptr);
  qx::EventCollision collision(p_missile, first("target"), first("target")->getPosition());
  p_missile->eventHandler(&collision);
  ASSERT_EQ(count("LevelClearScreen"), 1);
  EXPECT_EQ(screen()->getTimeLine(), "TIME 0.1 s");  // its time, never a best
  EXPECT_EQ(BestTimes::game()->getLevelSteps(1), 0);
  EXPECT_TRUE(filesIn(m_home.path()).empty());
}

// The whole game is the five levels' steps together, shown on the last level's screen and
// recorded when that screen ends and the game is won.
TEST_F(BestTimesInPlay, AGameWonIsRecordedWhenTheLastLevelsScreenEnds) {
  (new GameStart)->start();
  const int steps[] = {40, 70, 100, 130, 160};
  for (int level = 0; level < 5; level++) {
    SCOPED_TRACE(level);
    if (level > 0) nextLevel();
    frames(steps[level]);
    ASSERT_NO_FATAL_FAILURE(fire(true));
  }
  EXPECT_EQ(screen()->getGameLine(), "GAME 15.2 s  NEW BEST");  // 500 steps
  EXPECT_EQ(BestTimes::game()->getGameSteps(), 0);
  EXPECT_EQ(GameStart::getBestGameLine(), "");
  nextLevel();
  ASSERT_EQ(count("WinScreen"), 1);
  EXPECT_EQ(BestTimes::game()->getGameSteps(), 500);
  EXPECT_EQ(GameStart::getBestGameLine(), "BEST GAME 15.2 s");
  EXPECT_NE(readText(BestTimes::game()->getFile()).find("\ngame 500\n"), std::string::npos);
}

// A game lost while its last level's screen shows (a blast already on its way) is no game won;
// the level still counts.
TEST_F(BestTimesInPlay, AGameLostOnItsLastScreenIsNoGameWon) {
  (new GameStart)->start();
  for (int level = 0; level < 5; level++) {
    if (level > 0) nextLevel();
    frames(10);
    ASSERT_NO_FATAL_FAILURE(fire(true));
  }
  EXPECT_NE(screen()->getGameLine(), "");
  screen()->cancel();
  remove(screen());
  EXPECT_EQ(BestTimes::game()->getGameSteps(), 0);
  EXPECT_EQ(BestTimes::game()->getLevelSteps(5), 10);
}

}  // namespace
