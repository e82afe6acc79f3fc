// Watching a served game: `halvorn --serve PORT --demo` plays with the autopilot while
// `halvorn --watch 127.0.0.1:PORT` windows show it, each program in its own run directory and
// window on the virtual display. The windows are small (512 x 384 for the 80 x 24 cells) and
// placed side by side, so that each can be seen whole. The served demo is also the end-to-end
// check of the autopilot's whole game (demo.h).
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/demo.h"
#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/loopback.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {

// A loopback port the system found free, picked once for the test (each test is a process of
// its own), so that tests running side by side never meet on one.
std::string port() {
  static const std::string picked = std::to_string(freeLoopbackPort());
  return picked;
}

Launch served(const std::string& frame_time = "10", bool demo = true,
              const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {"--serve", port()};
  if (demo) args.push_back("--demo");
  args.insert(args.end(), more.begin(), more.end());
  return Launch()
      .withConfig("frame_time:" + frame_time + ",\nwindow_title:Served,\n" + SMALL)
      .withTitle("Served")
      .withArgs(args);
}

Launch watcher(const std::string& title, const std::vector<std::string>& more = {},
               const std::string& frame_time = "10") {
  std::vector<std::string> args = {"--watch", "127.0.0.1:" + port()};
  args.insert(args.end(), more.begin(), more.end());
  return Launch()
      .withConfig("frame_time:" + frame_time + ",\nwindow_title:" + title + ",\n" + SMALL)
      .withTitle(title)
      .withArgs(args);
}

// Starts a program and puts its window at (x, y); false when the window does not come.
bool place(Program& program, int x, int y) {
  return program.window() != 0 && program.moveWindow(x, y);
}

// The walls of the level on show, as white pixels in the play area.
long wallPixels(Program& program) {
  return count(program.shot(), SMALL_PLAY_AREA, WHITE);
}

// Whether two windows show the same walls: within a few percent, since moving walls move and
// missiles and their trails come and go.
// The wall pixels the last comparison read, for a failure's message.
std::string g_last_walls;
bool sameWalls(Program& a, Program& b) {
  long pa = wallPixels(a), pb = wallPixels(b);
  g_last_walls = "wall pixels " + std::to_string(pa) + " and " + std::to_string(pb);
  // The font's thin strokes leave a few hundred wall pixels in a small window, of which a
  // missile's white trail is a larger share than it was.
  return pa > 300 && std::labs(pa - pb) * 10 < pa;
}

// Frames are saved every RECORD_EVERY frames, numbered as the server numbers them, each with the
// frame before it, to show what moved between the two.
const int RECORD_EVERY = 15;
const std::vector<std::string> SERVER_RECORDS = {"--record", "frames", "--record-every",
                                                 std::to_string(RECORD_EVERY), "--record-pairs"};
const std::vector<std::string> WATCHER_RECORDS = SERVER_RECORDS;
// The lost game is served and watched at 4 ms a frame, so that its watcher keeps up (one that
// falls behind a faster server gathers its messages until it gives up), and saved every fifth
// frame with the one before it: the watcher shows many of the very frames saved.
const int LOST_RECORD_EVERY = 5;
const std::vector<std::string> LOST_RECORDS = {"--record", "frames", "--record-every",
                                               std::to_string(LOST_RECORD_EVERY), "--record-pairs"};
const int JOIN_GRACE = 150;

std::string frameFile(const RunDir& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frames/frame-%06d.png", frame);
  return dir.path() + name;
}

// The numbers of the frames a program has recorded so far, in order.
std::vector<int> recordedFrames(const RunDir& dir) {
  std::vector<int> frames;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(dir.path() + "/frames", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    int frame = -1;
    if (std::sscanf(it->path().filename().c_str(), "frame-%d.png", &frame) == 1)
      frames.push_back(frame);
  }
  std::sort(frames.begin(), frames.end());
  return frames;
}

// The cells (80 x 24 over the picture) in which two pictures of one size differ at all.
std::vector<bool> differingCells(const sf::Image& a, const sf::Image& b) {
  const sf::Vector2u size = a.getSize();
  std::vector<bool> cells(80 * 24, false);
  for (unsigned y = 0; y < size.y; y++) {
    for (unsigned x = 0; x < size.x; x++) {
      if (a.getPixel(x, y) != b.getPixel(x, y))
        cells[(y * 24 / size.y) * 80 + x * 80 / size.x] = true;
    }
  }
  return cells;
}

// What the server showed in a frame: the level-clear screen (a large green picture), a yellow
// screen (the win screen, or the start screen), the game-over picture (red), or a level being
// played.
enum class Scene { LEVEL_CLEAR, YELLOW_SCREEN, GAME_OVER, PLAY };
Scene sceneOf(const sf::Image& image) {
  long green = 0, yellow = 0, red = 0;
  auto near = [](const sf::Color& c, Colour want) {
    return std::abs(c.r - want.r) <= TOLERANCE && std::abs(c.g - want.g) <= TOLERANCE &&
           std::abs(c.b - want.b) <= TOLERANCE;
  };
  const sf::Vector2u size = image.getSize();
  // Above the heads-up views, which are green too.
  for (unsigned y = 0; y < size.y * 21 / 24; y++) {
    for (unsigned x = 0; x < size.x; x++) {
      const sf::Color c = image.getPixel(x, y);
      green += near(c, GREEN);
      yellow += near(c, YELLOW);
      red += near(c, RED);
    }
  }
  if (green > 800) return Scene::LEVEL_CLEAR;
  if (red > 2000) return Scene::GAME_OVER;
  if (yellow > 1000) return Scene::YELLOW_SCREEN;
  return Scene::PLAY;
}

// The server's and a watcher's frames of the same number, compared cell by cell: where they
// differ, an object must have moved in the last frame (the picture changed there since the
// frame before, on the server or on the watcher). Frames the watcher never showed (two arrived
// between its drawings) are not compared.
struct FrameMatch {
  std::vector<int> compared;        // frame numbers
  std::vector<Scene> scenes;        // what each showed
  int identical = 0;                // frames equal pixel for pixel
  int most_cells = 0;               // the most cells that differed in one frame
  std::vector<std::string> faults;  // cells that differed where nothing moved
};

FrameMatch matchFrames(const RunDir& server, const RunDir& watcher, int every = RECORD_EVERY) {
  FrameMatch match;
  // Particles scattered before the watcher joined are not sent to it: comparing starts once
  // the longest-lived of them would have gone (a few seconds).
  const std::vector<int> seen_frames = recordedFrames(watcher);
  if (seen_frames.empty()) return match;
  const int joined = seen_frames.front();
  for (int frame : recordedFrames(server)) {
    if (frame % every != 0 || frame < joined + JOIN_GRACE) continue;
    sf::Image shown, before, seen;
    if (!std::filesystem::exists(frameFile(watcher, frame)) ||
        !std::filesystem::exists(frameFile(server, frame - 1)))
      continue;
    if (!shown.loadFromFile(frameFile(server, frame)) ||
        !before.loadFromFile(frameFile(server, frame - 1)) ||
        !seen.loadFromFile(frameFile(watcher, frame)) || seen.getSize() != shown.getSize()) {
      match.faults.push_back("frame " + std::to_string(frame) + " could not be read");
      continue;
    }
    const std::vector<bool> differ = differingCells(shown, seen);
    std::vector<bool> moved = differingCells(before, shown);
    sf::Image seen_before;
    if (seen_before.loadFromFile(frameFile(watcher, frame - 1)) &&
        seen_before.getSize() == seen.getSize()) {
      const std::vector<bool> moved_there = differingCells(seen_before, seen);
      for (size_t i = 0; i < moved.size(); i++) moved[i] = moved[i] || moved_there[i];
    }
    int cells = 0, still = 0;
    std::ostringstream where;
    for (int i = 0; i < 80 * 24; i++) {
      cells += differ[i];
      if (!differ[i] || moved[i]) continue;
      if (++still <= 8) where << " (" << i % 80 << "," << i / 80 << ")";
    }
    if (still > 0)
      match.faults.push_back("frame " + std::to_string(frame) + ": " + std::to_string(still) +
                             " cells differ where nothing moved:" + where.str());
    match.compared.push_back(frame);
    match.scenes.push_back(sceneOf(shown));
    match.identical += cells == 0;
    match.most_cells = std::max(match.most_cells, cells);
  }
  return match;
}

// How many runs of consecutive compared frames show `scene`.
int runsOf(const FrameMatch& match, Scene scene) {
  int runs = 0;
  for (size_t i = 0; i < match.scenes.size(); i++)
    runs += match.scenes[i] == scene && (i == 0 || match.scenes[i - 1] != scene);
  return runs;
}

std::string describe(const FrameMatch& match) {
  std::ostringstream out;
  out << match.compared.size() << " frames compared, " << match.identical << " identical, at most "
      << match.most_cells << " cells differing;";
  // What the compared frames showed, in runs: play P, level-clear L, yellow screen Y, game over G.
  out << " scenes";
  for (size_t i = 0; i < match.scenes.size(); i++) {
    if (i > 0 && match.scenes[i] == match.scenes[i - 1]) continue;
    size_t end = i;
    while (end < match.scenes.size() && match.scenes[end] == match.scenes[i]) end++;
    out << " "
        << "LYGP"[static_cast<int>(match.scenes[i])] << end - i;
  }
  for (const std::string& fault : match.faults) out << "\n  " << fault;
  return out.str();
}

}  // namespace

TEST(Watch, WatchersSeeTheServedGameJoinLeaveAndEndWithIt) {
  RunDir server_dir, first_dir, late_dir, killed_dir;
  // Twice the watchers' frame time: a watcher also applies what it is sent and records what it
  // shows, and at the server's own pace it would fall ever further behind on a loaded machine.
  Program server(server_dir, served("20", true, SERVER_RECORDS));
  ASSERT_TRUE(place(server, 0, 0));
  Program first(first_dir, watcher("First", WATCHER_RECORDS));
  ASSERT_TRUE(place(first, 520, 0));
  // The first watcher shows level 1's walls as the server does.
  EXPECT_TRUE(waitUntil([&] { return sameWalls(server, first); }, 20)) << g_last_walls;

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
  // The late watcher shows the game's walls as the server or the first watcher does (at one
  // reading of three windows, a moving wall rarely stands the same in all three).
  EXPECT_TRUE(waitUntil([&] { return sameWalls(server, late) || sameWalls(first, late); }, 60))
      << g_last_walls << "; server " << wallPixels(server) << ", first " << wallPixels(first)
      << ", late " << wallPixels(late);

  // The served game ends with the win screen; the watchers see it and end with it.
  // A served game that records its frames under the sanitizers on a busy machine can run at a few
  // frames a second: the win screen's 264 steps are waited for generously. The window is read
  // back once the server's log says the last level is over.
  // (That the watchers show the win screen is read from the first one's saved frames below: the
  // screen lasts under three seconds of a served game no longer slowed by its recording, and a
  // loaded machine's watcher may show it only between two readings of its window.)
  EXPECT_TRUE(waitUntil([&] { return logHas(server, "Autopilot: level 5 cleared"); }, 150, 200));
  EXPECT_EQ(server.waitForExit(180), 0);
  // The demo itself: every level cleared, by mouse moves and one click per missile.
  expectAFairDemoGame(server);
  EXPECT_EQ(first.waitForExit(60), 0);
  EXPECT_EQ(late.waitForExit(60), 0);
  for (Program* p_watcher : {&first, &late}) {
    EXPECT_TRUE(logHas(*p_watcher, "WorldMirror: the served game is over."));
    EXPECT_FALSE(logHas(*p_watcher, "WorldMirror: Warning!"));
  }
  EXPECT_TRUE(logHas(server, "Autopilot: level 5 cleared"));

  // The first watcher's frames match the server's, through the levels (level 1 may be over
  // while its first seconds are left out), the four level-clear screens and the win screen.
  const FrameMatch match = matchFrames(server_dir, first_dir);
  std::printf("served demo and its first watcher: %s\n", describe(match).c_str());
  EXPECT_TRUE(match.faults.empty()) << describe(match);
  EXPECT_GE(runsOf(match, Scene::PLAY), 4) << describe(match);
  EXPECT_GE(runsOf(match, Scene::LEVEL_CLEAR), 4) << describe(match);
  EXPECT_GE(runsOf(match, Scene::YELLOW_SCREEN), 1) << describe(match);
}

// A game lost as the time runs out: the watcher sees the start screen, the level, the game-over
// picture and the start screen again, and ends when the player quits.
TEST(Watch, AWatcherSeesAGameLost) {
  RunDir server_dir, watcher_dir;
  // Both with the machine's own audio set-up: on a machine without a sound device the served
  // game and its watcher play their sounds silently.
  // No demo comes to the start screen while the case waits there for the player's Q (at 4 ms a
  // frame the default quiet spell is under three seconds, and a Q then only ends the demo).
  std::vector<std::string> lost = LOST_RECORDS;
  lost.insert(lost.end(), {"--idle-steps", "1000000"});
  Program server(server_dir, served("4", false, lost).withMachineAudio());
  ASSERT_TRUE(place(server, 0, 0));
  Program seen(watcher_dir, watcher("Seen", LOST_RECORDS, "4").withMachineAudio());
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
  // P while the server still shows its start screen: on a loaded machine a key can be lost.
  ASSERT_TRUE(waitUntil(
      [&] {
        if (yellow(server) > 1000) server.key("p");
        return sameWalls(server, seen) && yellow(seen) < 100;
      },
      30, 300))
      << g_last_walls << ", yellow " << yellow(seen);
  // Nobody plays: the time runs out, the laser fires, the game-over picture comes. The level's
  // 1,815 steps take about 80 s on a loaded machine under the sanitizers while both record.
  // The server's log says when the laser first meets something, before the picture comes; only
  // then are both windows read back, often enough not to miss the picture's second or so.
  ASSERT_TRUE(waitUntil([&] { return logHas(server, "Laser Blast collided"); }, 240, 50));
  // Each window's picture is seen when it comes, not only when both show it at one reading.
  bool server_red = false, seen_red = false;
  ASSERT_TRUE(waitUntil(
      [&] {
        server_red = server_red || red(server) > 2000;
        seen_red = seen_red || red(seen) > 2000;
        return server_red && seen_red;
      },
      30, 20))
      << "game-over picture seen on the server " << server_red << ", on the watcher " << seen_red;
  EXPECT_TRUE(server.waitForLine("Laser blast collided with silo!"));
  EXPECT_TRUE(waitUntil([&] { return yellow(seen) > 1000; }, 30));  // the start screen again
  // Both have recorded a few frames of it before the player quits.
  const size_t server_saved = recordedFrames(server_dir).size();
  const size_t watcher_saved = recordedFrames(watcher_dir).size();
  EXPECT_TRUE(waitUntil(
      [&] {
        return recordedFrames(server_dir).size() >= server_saved + 6 &&
               recordedFrames(watcher_dir).size() >= watcher_saved + 6;
      },
      30));
  ASSERT_TRUE(server.key("q"));
  EXPECT_EQ(server.waitForExit(30), 0);
  EXPECT_EQ(seen.waitForExit(20), 0);
  EXPECT_FALSE(logHas(seen, "WorldMirror: Warning!"));

  // The watcher's frames match the server's: the level and the game-over picture.
  const FrameMatch match = matchFrames(server_dir, watcher_dir, LOST_RECORD_EVERY);
  std::printf("served lost game and its watcher: %s\n", describe(match).c_str());
  EXPECT_TRUE(match.faults.empty()) << describe(match);
  // The frames compared are those the watcher showed of the saved ones: on a loaded machine it
  // falls behind the 4 ms game and shows few, and those of the game-over picture (a second or so)
  // may not be among them. That it shows the game-over picture and the start screen again was
  // read from its window above.
  EXPECT_GE(runsOf(match, Scene::PLAY), 1) << describe(match);
}

TEST(Watch, NoServedGameIsOneLineAndExitStatus1) {
  RunDir dir;
  Program lone(dir, watcher("Lone"));
  EXPECT_EQ(lone.waitForExit(30), 1);
  EXPECT_NE(lone.standardError().find("halvorn: no served game at 127.0.0.1:" + port()),
            std::string::npos)
      << lone.standardError();
}
