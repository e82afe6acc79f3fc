// Halvorn's heaviest frames in a real window (1024 x 768, 80 x 24 cells), each frame timed as
// the game loop does its work: the step event, the world's update and draw, and presenting.
//   level 5 in play: its walls (both moving ones), its target, the silo with its reticle, the
//     heads-up views and a missile circling in flight with its trail;
//   the win screen over level 5: its 164 steps of fireworks and explosions, the stretch from
//     step 60 on, when the most particles are alive, reported on its own.
// Each frame is also served to one watcher over the loopback interface (a world mirror, as
// `halvorn --serve` runs it), and the bytes it is sent per second are reported for both.
// Then level 5 is recorded as `--record DIR --record-every 3` records it, at the game's pace
// (frame_time): what a recorded frame costs the game's thread with the frame encoded and written
// there (DisplayManager::saveFrame), and with the frame copied and queued for a writing thread
// (grabFrame and a FrameWriter, as the game records), in blocks taken in turn.
// The engine starts through the game manager with a configuration file written to /tmp; the
// game's assets are read from the working directory, so run it from the repository root.
// Needs a display (DISPLAY, e.g. Xvfb). Usage: bench_game_frame [level-5 frames]
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/halvornLevels.h"
#include "bench/timing.h"
#include "engine/Quorvex.h"
#include "engine/display/FrameWriter.h"
#include "engine/events/EventStep.h"
#include "game/GameStart.h"
#include "game/Level.h"
#include "game/LevelClearScreen.h"
#include "game/LevelManager.h"
#include "game/Missile.h"
#include "game/MissileSilo.h"
#include "game/MovingWall.h"
#include "game/WinScreen.h"
#include "game/assets.h"
#include "game/mirrored.h"
#include "game/timebase.h"
#include "tests/support/loopback.h"

namespace {

using qxbench::msSince;
using qxbench::SteadyClock;

// Fixed seeds, so that runs show the same fireworks.
const int CONFIG_SEED = 7;
const unsigned WIN_SEED = 11;
const int WARM_UP_FRAMES = 60;

struct Summary {
  double median;
  double p90;
  double p99;
  double max;
  int over_budget;  // frames above 16 ms
};

// Nearest-rank percentile of already sorted times.
double percentile(const std::vector<double>& sorted, double p) {
  size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
  return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

Summary summarise(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  int over = static_cast<int>(
      std::count_if(times.begin(), times.end(), [](double t) { return t > 16.0; }));
  return {percentile(times, 50), percentile(times, 90), percentile(times, 99), times.back(), over};
}

void printRow(const char* name, size_t frames, const Summary& s) {
  std::printf("  %-34s %6zu %8.3f %8.3f %8.3f %8.3f %6d\n", name, frames, s.median, s.p90, s.p99,
              s.max, s.over_budget);
}

int step_count = 0;
int g_watcher = -1;  // our end of the watcher's connection, read and forgotten each frame

// Frames a second at the configured frame time.
double framesPerSecond() {
  return 1000.0 / qx::GameManager::getInstance().getFrameTime();
}

// Kilobytes a second sent to the watcher over `frames` frames at the game's pace.
double watcherRate(long long bytes, size_t frames) {
  return static_cast<double>(bytes) / static_cast<double>(frames) * framesPerSecond() / 1000.0;
}

// Where a frame's time went: the step event and the world's update, the world's drawing, and
// presenting the frame (the character batch drawn into the window and shown).
struct Parts {
  std::vector<double> update;
  std::vector<double> draw;
  std::vector<double> present;
};

// One frame of the game loop's work, in milliseconds (input and the pacing sleep left out).
// `record`, when given, runs once the frame is drawn, before it is shown (the part of the frame
// that saves it).
double frame(Parts* p_parts = nullptr, const std::function<void()>& record = {}) {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  auto start = SteadyClock::now();
  qx::EventStep step(step_count);
  qx::GameManager::getInstance().onEvent(&step);
  world.update();
  auto updated = SteadyClock::now();
  world.draw();
  if (record) record();
  auto drawn = SteadyClock::now();
  qx::DisplayManager::getInstance().presentFrame();
  double ms = msSince(start);
  qx::NetworkManager::getInstance().frameTurn();
  char sink[65536];
  while (g_watcher >= 0 && recv(g_watcher, sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
  // As a watcher does: a served game drops one that never says how far it got.
  if (g_watcher >= 0) qxtest::reportWatching(g_watcher);
  if (p_parts) {
    p_parts->update.push_back(std::chrono::duration<double, std::milli>(updated - start).count());
    p_parts->draw.push_back(std::chrono::duration<double, std::milli>(drawn - updated).count());
    p_parts->present.push_back(msSince(drawn));
  }
  step_count++;
  return ms;
}

void printParts(const char* name, const Parts& parts, size_t from) {
  auto tail = [from](const std::vector<double>& v) {
    return qxbench::median(std::vector<double>(v.begin() + static_cast<long>(from), v.end()));
  };
  std::printf("  %-34s update %.3f, draw %.3f, present %.3f (medians)\n", name, tail(parts.update),
              tail(parts.draw), tail(parts.present));
}

// Recording at the game's pace, in blocks of BLOCK_FRAMES frames taken in turn: one
// saving each recorded frame in the game's thread and one queueing it for a writer's thread.
const int RECORD_EVERY = 3;
const int BLOCK_FRAMES = 30;

struct RecordTimes {
  std::vector<double> save;      // the saving part of the recorded frames
  std::vector<double> recorded;  // the whole recorded frames
  std::vector<double> all;       // every frame of the blocks
  int late = 0;                  // frames whose work took longer than frame_time
  int written = 0;
  int skipped = 0;
};

// Sleeps until `next`, then moves it on by one frame time: frames start at the game's pace.
void pace(SteadyClock::time_point& next) {
  std::this_thread::sleep_until(next);
  next += std::chrono::milliseconds(qx::GameManager::getInstance().getFrameTime());
  if (next < SteadyClock::now()) next = SteadyClock::now();
}

// One block of recorded frames, saved in the game's thread, or queued for `p_writer` when
// given. A block of queued frames is followed by a wait, outside the timing, until the writer
// has written them all, so that its work does not fall into the next block.
void recordBlock(qx::FrameWriter* p_writer, const std::string& folder,
                 const std::function<void()>& player, RecordTimes& times) {
  const double frame_time = qx::GameManager::getInstance().getFrameTime();
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  int queued = 0;
  SteadyClock::time_point next = SteadyClock::now();
  for (int i = 0; i < BLOCK_FRAMES; i++) {
    pace(next);
    player();
    const bool recorded = step_count % RECORD_EVERY == 0;
    char name[48];
    std::snprintf(name, sizeof name, "/frame-%06d.png", step_count);
    const std::string file = folder + name;
    double save = 0;
    auto record = [&] {
      auto start = SteadyClock::now();
      if (!p_writer) {
        times.written += display.saveFrame(file) == 0;
      } else if (qx::FrameWriter::Picture* p = p_writer->next()) {
        if (display.grabFrame(p->rgba, p->width, p->height) == 0) queued += p_writer->queue(file);
      }
      save = msSince(start);
    };
    const double ms = recorded ? frame(nullptr, record) : frame();
    times.all.push_back(ms);
    times.late += ms > frame_time;
    if (recorded) {
      times.save.push_back(save);
      times.recorded.push_back(ms);
    }
  }
  if (!p_writer) return;
  const int before = times.written;
  while (p_writer->getWritten() + p_writer->getFailed() < before + queued)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  times.written = p_writer->getWritten();
  times.skipped = p_writer->getSkipped();
}

int countOf(const char* type) {
  return qx::WorldManager::getInstance().objectsOfType(type).getCount();
}

int liveParticles() {
  return countOf("Particle") + countOf("Firework");
}

// Active walls, and how many of them move.
int activeWalls(int& moving) {
  int count = 0;
  moving = 0;
  qx::ObjectList walls = qx::WorldManager::getInstance().objectsOfType("Wall");
  for (qx::ObjectListIterator li(&walls); !li.isDone(); li.next()) {
    if (!li.currentObject()->isActive()) continue;
    count++;
    if (dynamic_cast<MovingWall*>(li.currentObject())) moving++;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  if (!qxbench::startHalvorn("bench_game_frame", CONFIG_SEED)) return 1;
  qx::GameManager& game = qx::GameManager::getInstance();
  LevelManager& levels = LevelManager::getInstance();

  // One watcher, served from the start.
  registerMirroredTypes();
  qx::NetworkManager& network = qx::NetworkManager::getInstance();
  auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::SERVE);
  int served = -1;
  if (network.listen(0) == 0 && (g_watcher = qxtest::dialLoopback(network.getListenPort())) >= 0) {
    for (int i = 0; i < 100 && served < 0; i++) served = network.accept();
  }
  if (served < 0) std::fprintf(stderr, "bench_game_frame: no watcher; its figures are left out\n");

  MissileSilo* p_silo = qxbench::startLevel5();
  if (!p_silo) {
    std::fprintf(stderr, "bench_game_frame: level 5 did not begin (level %d)\n",
                 levels.getCurrentLevel() + 1);
    levels.shutDown();
    game.shutDown();
    return 1;
  }
  qxbench::CirclingPlayer player(p_silo);
  int missiles_before = p_silo->getMissilesLeft();
  for (int i = 0; i < WARM_UP_FRAMES; i++) {
    player();
    frame();
  }
  std::vector<double> level_times;
  Parts level_parts;
  const long long level_bytes_before = p_mirror->getBytesSent(served);
  int in_flight_frames = 0;
  int trail_max = 0;
  for (int i = 0; i < frames; i++) {
    player();
    level_times.push_back(frame(&level_parts));
    if (countOf("missile") > 0) in_flight_frames++;
    if (i % 10 == 0) trail_max = std::max(trail_max, liveParticles());
  }
  const long long level_bytes = p_mirror->getBytesSent(served) - level_bytes_before;
  int fired = missiles_before - p_silo->getMissilesLeft();
  int moving = 0;
  int walls = activeWalls(moving);
  std::printf(
      "level 5 in play: %s, %d active walls (%d moving), %d target, %d missile fired,\n"
      "  a missile in flight in %d of %d measured frames, up to %d trail particles, "
      "%d objects in the world\n",
      levels.getLevel(levels.getCurrentLevel())->getName().c_str(), walls, moving,
      countOf("target"), fired, in_flight_frames, frames, trail_max,
      qx::WorldManager::getInstance().getAllObjects().getCount());

  // Level 5 recorded, at the game's pace.
  RecordTimes inline_times, queued_times;
  char folder_name[] = "/tmp/bench_game_frame-frames-XXXXXX";
  const bool have_folder = mkdtemp(folder_name) != nullptr;
  if (have_folder) {
    // One writer for the whole recording, as a recorded game has: its buffers are taken once.
    qx::FrameWriter writer;
    const int blocks = std::max(1, frames / BLOCK_FRAMES / 2);
    for (int b = 0; b < blocks; b++) {
      recordBlock(nullptr, folder_name, player, inline_times);
      recordBlock(&writer, folder_name, player, queued_times);
    }
    writer.finish();
    std::error_code error;
    std::filesystem::remove_all(folder_name, error);
  } else {
    std::fprintf(stderr, "bench_game_frame: no folder for recorded frames; left out\n");
  }

  // The level is won: the missile and the target go, and when the level-clear screen has
  // shown its four seconds, the win screen comes over level 5's walls.
  qx::WorldManager& world = qx::WorldManager::getInstance();
  world.markForDelete(world.objectsOfType("missile"));
  world.markForDelete(world.objectsOfType("target"));
  new LevelClearScreen;
  WinScreen* p_win = nullptr;
  for (int i = 0; i < 10 * STEPS_PER_SECOND && !p_win; i++) {
    frame();
    qx::ObjectList screens = world.objectsOfType("WinScreen");
    qx::ObjectListIterator li(&screens);
    if (!li.isDone()) p_win = static_cast<WinScreen*>(li.currentObject());
  }
  if (!p_win || p_win->getCountdown() != WIN_SCREEN_STEPS) {
    std::fprintf(stderr, "bench_game_frame: no win screen after level 5\n");
    levels.shutDown();
    game.shutDown();
    return 1;
  }
  std::srand(WIN_SEED);  // the win screen seeds from the clock; this makes runs comparable
  std::vector<double> win_times;
  Parts win_parts;
  const long long win_bytes_before = p_mirror->getBytesSent(served);
  int peak_particles = 0;
  int peak_step = 0;
  // The celebration's steps: the countdown goes from 263 down to 100.
  while (p_win->getCountdown() > CELEBRATION_UNTIL) {
    win_times.push_back(frame(&win_parts));
    int alive = liveParticles();
    if (alive > peak_particles) {
      peak_particles = alive;
      peak_step = static_cast<int>(win_times.size());
    }
  }
  const long long win_bytes = p_mirror->getBytesSent(served) - win_bytes_before;
  // From step 60 on, the fireworks of many steps are alive at once.
  size_t from = std::min<size_t>(59, win_times.size() - 1);
  std::vector<double> heaviest(win_times.begin() + static_cast<long>(from), win_times.end());

  std::printf("\n  %-34s %6s %8s %8s %8s %8s %6s\n", "milliseconds per frame", "frames", "median",
              "p90", "p99", "max", ">16ms");
  printRow("level 5, missile in flight", level_times.size(), summarise(level_times));
  printRow("win screen, all celebration steps", win_times.size(), summarise(win_times));
  printRow("win screen, steps 60..164", heaviest.size(), summarise(heaviest));
  std::printf("\n  milliseconds per part of a frame\n");
  printParts("level 5, missile in flight", level_parts, 0);
  printParts("win screen, steps 60..164", win_parts, from);
  std::printf(
      "\nwin screen: %zu celebration steps, peak of %d live particles at step %d "
      "(that frame %.3f ms); random seed %u set once it began\n",
      win_times.size(), peak_particles, peak_step, win_times[peak_step - 1], WIN_SEED);

  if (have_folder) {
    std::printf(
        "\nlevel 5 recorded every %d frames at the game's pace (%d ms a frame), %zu frames in "
        "blocks of %d taken in turn:\n",
        RECORD_EVERY, qx::GameManager::getInstance().getFrameTime(),
        inline_times.all.size() + queued_times.all.size(), BLOCK_FRAMES);
    std::printf("  %-34s %6s %8s %8s %8s %8s %6s\n", "milliseconds", "frames", "median", "p90",
                "p99", "max", ">16ms");
    printRow("saved in the game's thread: save", inline_times.save.size(),
             summarise(inline_times.save));
    printRow("  the recorded frames", inline_times.recorded.size(),
             summarise(inline_times.recorded));
    printRow("  every frame", inline_times.all.size(), summarise(inline_times.all));
    printRow("copied and queued: copy + queue", queued_times.save.size(),
             summarise(queued_times.save));
    printRow("  the recorded frames", queued_times.recorded.size(),
             summarise(queued_times.recorded));
    printRow("  every frame", queued_times.all.size(), summarise(queued_times.all));
    std::printf(
        "  frames over frame_time: %d saved in the game's thread, %d copied and queued; "
        "written %d and %d, %d skipped by the queue\n",
        inline_times.late, queued_times.late, inline_times.written, queued_times.written,
        queued_times.skipped);
  }

  if (served >= 0) {
    std::printf(
        "watcher: %.2f KB/s during level 5 with a missile in flight, %.2f KB/s during the "
        "win screen's celebration (%.1f frames a second)\n",
        watcherRate(level_bytes, level_times.size()), watcherRate(win_bytes, win_times.size()),
        framesPerSecond());
  }

  levels.shutDown();
  game.shutDown();
  if (g_watcher >= 0) close(g_watcher);
  return 0;
}
