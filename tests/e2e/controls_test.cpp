// The player's keys in the real program: Escape pauses a game being played and goes on again,
// M turns the sound off, - turns it down. What is heard goes to OpenAL Soft's wave backend and
// is measured with sox.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/WaveCapture.h"
#include "tests/support/poll.h"

using namespace qxtest;

namespace {

// Pixels of `a`'s area (window coordinates) that `b` shows otherwise.
long differentPixels(const WindowShot& a, const WindowShot& b) {
  const PixelRect& r = a.area();
  long n = 0;
  for (int y = r.y; y < r.y + r.height; y++)
    for (int x = r.x; x < r.x + r.width; x++) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// The RMS amplitude sox finds in `seconds` of a WAV file from `start` on; -1 when sox fails.
double soxRms(const std::string& wav, double start, double seconds) {
  char command[512];
  std::snprintf(command, sizeof command, "sox '%s' -n trim %.3f %.3f stat 2>&1", wav.c_str(), start,
                seconds);
  FILE* p_pipe = popen(command, "r");
  if (!p_pipe) return -1;
  double rms = -1;
  char line[256];
  // "RMS     amplitude:     0.123456" (blanks in the format match any run of them)
  while (std::fgets(line, sizeof line, p_pipe)) std::sscanf(line, "RMS amplitude: %lf", &rms);
  pclose(p_pipe);
  return rms;
}

}  // namespace

// Paused, the picture holds still (the time left included) for seconds on end; Escape again and
// the time runs on.
TEST(Controls, PauseHoldsThePictureStillAndEscapeGoesOn) {
  RunDir run;
  Program program(run);
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_TRUE(startLevel1(program));
  ASSERT_TRUE(program.key("Escape"));
  ASSERT_TRUE(program.waitForLine("PlayerControls: paused"));
  // The banner, yellow across the middle.
  ASSERT_TRUE(
      waitUntil([&] { return count(program.shot(), cells(20, 12, 40, 1), YELLOW) > 200; }, 20));
  const WindowShot still = program.shot();
  // Three seconds: some ninety frames, three of the timer's seconds, had the game gone on.
  EXPECT_FALSE(waitUntil([&] { return differentPixels(program.shot(), still) > 0; }, 3, 100))
      << "the paused picture changed";
  ASSERT_TRUE(program.key("Escape"));
  ASSERT_TRUE(program.waitForLine("PlayerControls: going on"));
  const PixelRect time_left = cells(55, 21, 25, 3);
  EXPECT_TRUE(waitUntil(
      [&] {
        return count(program.shot(), cells(20, 12, 40, 1), YELLOW) == 0 &&
               differentPixels(program.shot(time_left), still) > 0;
      },
      20));
  ASSERT_TRUE(program.key("q"));
  EXPECT_EQ(program.waitForExit(20), 0);
}

// The core's hum in play at full volume, three steps down (70 %), then with the sound off.
TEST(Controls, MuteSilencesAndVolumeStepsTurnTheSoundDown) {
  WaveCapture capture;  // before the program: it inherits the wave backend's configuration
  RunDir run;
  Program program(run);
  ASSERT_TRUE(reachStartScreen(program));
  ASSERT_TRUE(startLevel1(program));
  auto frames = [&] { return capture.framesWritten(); };
  // A second and a half of what each setting sounds like, from when the program says so.
  const double RATE = 44100, HEARD = 1.5, SETTLE = 0.25;
  auto listen = [&](size_t from) {
    return waitUntil(
        [&] { return frames() >= from + static_cast<size_t>((SETTLE + HEARD) * RATE); }, 30);
  };
  ASSERT_TRUE(waitUntil([&] { return frames() > 0; }, 20));
  const size_t full = frames();
  ASSERT_TRUE(listen(full));
  ASSERT_TRUE(program.key("minus") && program.key("minus") && program.key("minus"));
  ASSERT_TRUE(program.waitForLine("PlayerControls: volume 70%"));
  const size_t lower = frames();
  ASSERT_TRUE(listen(lower));
  ASSERT_TRUE(program.key("m"));
  ASSERT_TRUE(program.waitForLine("PlayerControls: volume 70%, sound off"));
  const size_t off = frames();
  ASSERT_TRUE(listen(off));
  ASSERT_TRUE(program.key("q"));
  ASSERT_EQ(program.waitForExit(20), 0);

  WaveData data;
  ASSERT_TRUE(capture.read(data));
  ASSERT_EQ(data.rate, 44100u);
  auto rms = [&](size_t from) { return soxRms(capture.path(), from / RATE + SETTLE, HEARD); };
  const double at_full = rms(full), at_70 = rms(lower), at_off = rms(off);
  std::printf("RMS amplitude: full %.4f, 70 %% %.4f, off %.5f\n", at_full, at_70, at_off);
  ASSERT_GT(at_full, 0.005) << "the hum was not heard at all";
  EXPECT_NEAR(at_70 / at_full, 0.7, 0.07);
  EXPECT_LT(at_off, at_full / 100);
}
