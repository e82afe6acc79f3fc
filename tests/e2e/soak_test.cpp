// A soak: the autopilot plays games back to back in the real program for a while, and nothing
// is lost on the way. QX_SOAK_SECONDS sets how long (60 by default; tools/soak.sh runs it for
// longer), QX_SOAK_FRAME_TIME the frame time in milliseconds (10 by default).
//   - Resident memory, sampled every 10 seconds, does not grow once the first game is over
//     (in a build without AddressSanitizer; with it, its leak check at exit).
//   - The log holds no warning or error, only the loop's own reports of frames it could not
//     keep up with.
//   - Every frame kept its time or was reported late: the frames run, at the frame time each,
//     plus the lateness the reports give, account for the time the program ran.
//   - A termination request ends it cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/program.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {

using SteadyClock = std::chrono::steady_clock;

double setting(const char* name, double fallback) {
  const char* p_value = std::getenv(name);
  double value = p_value ? std::atof(p_value) : 0;
  return value > 0 ? value : fallback;
}

// The program's resident memory in kilobytes; -1 when it cannot be read.
long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    long kb = 0;
    if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kb) == 1) return kb;
  }
  return -1;
}

int countStarting(const std::vector<std::string>& lines, const std::string& start) {
  int n = 0;
  for (const std::string& line : lines) n += line.rfind(start, 0) == 0;
  return n;
}

struct Sample {
  double seconds;
  long resident_kb;
  int games;  // games begun so far
};

}  // namespace

TEST(Soak, TheAutopilotPlaysGamesBackToBackAndNothingIsLost) {
  const double seconds = setting("QX_SOAK_SECONDS", 60);
  const int frame_time = static_cast<int>(setting("QX_SOAK_FRAME_TIME", 10));
  const std::string game_begins = "DemoDirector: the autopilot plays a game";
  RunDir run;
  auto start = SteadyClock::now();
  Program program(run, Launch()
                           .withConfig("frame_time:" + std::to_string(frame_time) + ",\n")
                           .withArgs({"--idle-steps", "1"}));
  ASSERT_TRUE(program.waitForLine(game_begins, 60)) << program.standardError();

  auto elapsed = [&] {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
  };
  std::vector<Sample> samples;
  bool ended_early = false;
  while (elapsed() < seconds) {
    // The program must still be running at the end of each stretch.
    double stretch = std::min(10.0, seconds - elapsed());
    if (waitUntil([&] { return program.waitForExit(0) != -1; }, stretch, 200)) {
      ended_early = true;
      break;
    }
    samples.push_back({elapsed(), residentKb(program.pid()),
                       countStarting(program.logLines(), game_begins)});
  }
  ASSERT_FALSE(ended_early) << program.standardError();
  double ran = elapsed();
  EXPECT_EQ(program.stop(30), 0) << program.standardError();

  std::printf("soak: %.0f s at frame_time %d ms\n  seconds  resident kB  games begun\n", ran,
              frame_time);
  for (const Sample& s : samples)
    std::printf("  %7.0f  %11ld  %11d\n", s.seconds, s.resident_kb, s.games);

  std::vector<std::string> lines = program.logLines();
  int games = countStarting(lines, game_begins);
  EXPECT_GE(games, 2) << "games did not follow each other";

  // Memory: from the first sample after the first game was over, nothing grows beyond the
  // allocator's noise. A sanitized program keeps records of every allocation's stack and
  // grows regardless; there, the leak check at its exit (the exit status above) stands in.
#if defined(__SANITIZE_ADDRESS__)
  const bool memory_counts = false;
#else
  const bool memory_counts = true;
#endif
  long settled = -1;
  for (const Sample& s : samples) {
    ASSERT_GT(s.resident_kb, 0);
    if (!memory_counts || s.games < 2) continue;
    if (settled < 0) {
      settled = s.resident_kb;
      continue;
    }
    EXPECT_LE(s.resident_kb, settled + settled / 20 + 2048)
        << "resident memory grew at " << s.seconds << " s";
  }

  // The log: the loop's lateness reports, and nothing that says something went wrong.
  std::vector<std::string> raw = readLines(run.path() + "/quorvex.log");
  long late_frames = 0, lateness_ms = 0;
  for (const std::string& line : lines) {
    int split = 0, budget = 0;
    if (std::sscanf(line.c_str(), "GameManager::run(): Can't keep up! frame_time %d ms, split %d ms",
                    &budget, &split) == 2) {
      late_frames++;
      lateness_ms += split - budget;
      continue;
    }
    EXPECT_EQ(line.find("Error"), std::string::npos) << line;
    EXPECT_EQ(line.find("Warning"), std::string::npos) << line;
  }

  // Pace: the frames run (the frame number of the last line) at frame_time each, plus the
  // reported lateness, come to the time the loop ran, give or take start-up and rounding.
  ASSERT_FALSE(raw.empty());
  int steps = 0;
  ASSERT_EQ(std::sscanf(raw.back().c_str(), "%*d:%*d:%*d %d", &steps), 1) << raw.back();
  double accounted = (static_cast<double>(steps) * frame_time + lateness_ms) / 1000.0;
  std::printf("  %d frames, %ld reported late (%ld ms over): %.1f s accounted for of %.1f s\n",
              steps, late_frames, lateness_ms, accounted, ran);
  EXPECT_GT(accounted, ran * 0.9 - 5) << "frames ran late without being reported";
  EXPECT_LT(accounted, ran * 1.1 + 5);
}
