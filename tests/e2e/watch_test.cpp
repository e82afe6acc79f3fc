// Watching a served game: `halvorn --serve PORT --demo` plays with the autopilot while
// `halvorn --watch 127.0.0.1:PORT` windows show it, each program in its own run directory and
// window on the virtual display. The windows are small (512 x 384 for the 80 x 24 cells) and
// placed side by side, so that each can be seen whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {

// A port of this test's own, away from the usual ones.
std::string port() {
  return std::to_string(20000 + getpid() % 20000);
}

const char* const SMALL = "window_horizontal_pixels:512,\nwindow_vertical_pixels:384,\n";
const PixelRect SMALL_WINDOW{0, 0, 512, 384};
// Rows 0 to 20 of 24: above the heads-up views.
const PixelRect SMALL_PLAY_AREA{0, 0, 512, 336};

Launch served(const std::string& frame_time = "10", bool demo = true) {
  std::vector<std::string> args = {"--serve", port()};
  if (demo) args.push_back("--demo");
  return Launch()
      .withConfig("frame_time:" + frame_time + ",\nwindow_title:Served,\n" + SMALL)
      .withTitle("Served")
      .withArgs(args);
}

Launch watcher(const std::string& title) {
  return Launch()
      .withConfig("frame_time:10,\nwindow_title:" + title + ",\n" + SMALL)
      .withTitle(title)
      .withArgs({"--watch", "127.0.0.1:" + port()});
}

// Starts a program and puts its window at (x, y); false when the window does not come.
bool place(Program& program, int x, int y) {
  return program.window() != 0 && program.moveWindow(x, y);
}

bool logHas(const Program& program, const std::string& start) {
  for (const std::string& line : program.logLines())
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

// The walls of the level on show, as white pixels in the play area.
long wallPixels(Program& program) {
  return count(program.shot(), SMALL_PLAY_AREA, WHITE);
}

// Whether two windows show the same walls: within a few percent, since moving walls move and
// missiles and their trails come and go.
bool sameWalls(Program& a, Program& b) {
  long pa = wallPixels(a), pb = wallPixels(b);
  return pa > 500 && std::labs(pa - pb) * 20 < pa;
}

}  // namespace

TEST(Watch, WatchersSeeTheServedGameJoinLeaveAndEndWithIt) {
  RunDir server_dir, first_dir, late_dir, killed_dir;
  Program server(server_dir, served());
  ASSERT_TRUE(place(server, 0, 0));
  Program first(first_dir, watcher("First"));
  ASSERT_TRUE(place(first, 520, 0));
  // The first watcher shows level 1's walls as the server does.
  EXPECT_TRUE(waitUntil([&] { return sameWalls(server, first); }, 20));

  // One more joins and is killed at once; another joins mid-game, after level 1.
  {
    Program killed(killed_dir, watcher("Killed"));
    ASSERT_TRUE(place(killed, 0, 400));
    killed.signal(SIGKILL);
    EXPECT_EQ(killed.waitForExit(10), 128 + SIGKILL);
  }
  ASSERT_TRUE(waitUntil([&] { return logHas(server, "Autopilot: level 1 cleared"); }, 60));
  Program late(late_dir, watcher("Late"));
  ASSERT_TRUE(place(late, 520, 400));
  EXPECT_TRUE(waitUntil([&] { return sameWalls(server, late) && sameWalls(server, first); }, 20));

  // The served game ends with the win screen; the watchers see it and end with it.
  EXPECT_TRUE(waitUntil([&] { return count(first.shot(), SMALL_WINDOW, YELLOW) > 500; }, 90));
  EXPECT_EQ(server.waitForExit(60), 0);
  EXPECT_EQ(first.waitForExit(20), 0);
  EXPECT_EQ(late.waitForExit(20), 0);
  for (Program* p_watcher : {&first, &late}) {
    EXPECT_TRUE(logHas(*p_watcher, "WorldMirror: the served game is over."));
    EXPECT_FALSE(logHas(*p_watcher, "WorldMirror: Warning!"));
  }
  EXPECT_TRUE(logHas(server, "Autopilot: level 5 cleared"));
}

// A game lost as the time runs out: the watcher sees the start screen, the level, the game-over
// picture and the start screen again, and ends when the player quits.
TEST(Watch, AWatcherSeesAGameLost) {
  RunDir server_dir, watcher_dir;
  Program server(server_dir, served("4", false));
  ASSERT_TRUE(place(server, 0, 0));
  Program seen(watcher_dir, watcher("Seen"));
  ASSERT_TRUE(place(seen, 520, 0));
  auto yellow = [](Program& p) { return count(p.shot(), SMALL_WINDOW, YELLOW); };
  auto red = [](Program& p) { return count(p.shot(), SMALL_WINDOW, RED); };
  // The splash ends at a key; the start screen is the first thing the watcher is sent.
  ASSERT_TRUE(waitUntil(
      [&] {
        server.key("space");
        return yellow(seen) > 1000;
      },
      30, 200));
  ASSERT_TRUE(server.key("p"));
  ASSERT_TRUE(waitUntil([&] { return sameWalls(server, seen) && yellow(seen) < 100; }, 20));
  // Nobody plays: the time runs out, the laser fires, the game-over picture comes.
  ASSERT_TRUE(waitUntil([&] { return red(seen) > 2000 && red(server) > 2000; }, 60, 20));
  EXPECT_TRUE(server.waitForLine("Laser blast collided with silo!"));
  EXPECT_TRUE(waitUntil([&] { return yellow(seen) > 1000; }, 30));  // the start screen again
  ASSERT_TRUE(server.key("q"));
  EXPECT_EQ(server.waitForExit(30), 0);
  EXPECT_EQ(seen.waitForExit(20), 0);
  EXPECT_FALSE(logHas(seen, "WorldMirror: Warning!"));
}

TEST(Watch, NoServedGameIsOneLineAndExitStatus1) {
  RunDir dir;
  Program lone(dir, watcher("Lone"));
  EXPECT_EQ(lone.waitForExit(30), 1);
  EXPECT_NE(lone.standardError().find("halvorn: no served game at 127.0.0.1:" + port()),
            std::string::npos)
      << lone.standardError();
}
