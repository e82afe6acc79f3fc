// What a terminal is sent a frame, and what working it out costs, for three 80 x 24 scenes made
// to look like Halvorn's: the start screen standing still, a level with moving walls, the
// reticle and a missile with its trail, and the win screen's fireworks (hundreds of particle
// marks in 7 colours, all moving). Each against redrawing the whole screen every frame, at each
// colour depth. The pictures are made before timing: only update() is timed.
// Usage: bench_terminal_screen
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "engine/core/Color.h"
#include "engine/display/CellPicture.h"
#include "engine/display/TerminalScreen.h"

namespace {

using qx::CellPicture;
using qx::ColourDepth;
using qx::TerminalScreen;

// The scene builders each return FRAMES pictures, and measure() spends the first on the initial
// full draw, so 599 updates are timed for each figure.
constexpr int COLUMNS = 80, ROWS = 24, FRAMES = 600;

// Packs red into bits 16 to 23, green into 8 to 15 and blue into the low byte: 255, 128, 0 becomes
// 0xFF8000.
std::uint32_t rgbOf(qx::Color color) {
  unsigned char r = 0, g = 0, b = 0;
  qx::colorToRGB(color, r, g, b);
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

// Puts one byte of the line in each cell and does no clipping or wrapping of its own, so callers
// choose a column where the line fits.
void text(CellPicture& picture, int column, int row, const std::string& line, std::uint32_t fg) {
  for (size_t i = 0; i < line.size(); i++)
    picture.set(column + static_cast<int>(i), row, line[i], fg);
}

void centred(CellPicture& picture, int row, const std::string& line, std::uint32_t fg) {
  // The length is cast to int before the subtraction, since an unsigned one would wrap for a line
  // longer than the row. The 13 characters of the title start at column (80 - 13) / 2 = 33.
  text(picture, (COLUMNS - static_cast<int>(line.size())) / 2, row, line, fg);
}

std::vector<CellPicture> startScreen() {
  CellPicture picture;
  picture.resize(COLUMNS, ROWS, 0);
  const std::uint32_t yellow = rgbOf(qx::YELLOW);
  centred(picture, 5, "H A L V O R N", yellow);
  centred(picture, 8, "Steer your missiles around the walls into the core.", yellow);
  centred(picture, 10, "P  play          Q  quit          H  keys", yellow);
  centred(picture, 13, "BEST GAME 1:13.0", rgbOf(qx::WHITE));
  centred(picture, 20, "Quorvex engine", rgbOf(qx::CYAN));
  // Every frame is a copy of the same picture, so after the first update no cell differs from the
  // frame before.
  return std::vector<CellPicture>(FRAMES, picture);
}

std::vector<CellPicture> level() {
  std::vector<CellPicture> frames;
  const std::uint32_t white = rgbOf(qx::WHITE), red = rgbOf(qx::RED), green = rgbOf(qx::GREEN);
  for (int f = 0; f < FRAMES; f++) {
    CellPicture picture;
    picture.resize(COLUMNS, ROWS, 0);
    // Fixed walls with a gap, and a wall sliding one cell every third frame.
    for (int x = 0; x < COLUMNS; x++) {
      if (x < 34 || x > 44) picture.set(x, 7, '#', white);
      if (x % 19 != 0) picture.set(x, 0, '#', white);
    }
    // Steps through 0 to 49 and starts again every 150 frames. At 49 the 24 cells cover columns 54
    // to 77, still inside the row.
    const int slide = (f / 3) % 50;
    text(picture, 5 + slide, 13, std::string(24, '#'), white);
    // The target, pulsing, and the silo.
    const std::uint32_t core = (f / 8) % 2 ? red : rgbOf(qx::YELLOW);
    text(picture, 38, 3, "(@)", core);
    text(picture, 38, 22, "/^\\", rgbOf(qx::CYAN));
    // The missile climbing one cell a frame, weaving, with its fading trail of particles.
    const int height = f % 20;
    // Sways up to 6 columns either side of 39, so the missile stays within columns 33 to 45, while
    // its row goes from 21 up to 2 and then starts over.
    const int mx = 39 + static_cast<int>(std::lround(6 * std::sin(f * 0.2)));
    // The trail hangs straight below the missile's present column, so all of it shifts when the
    // missile sways. Opacity falls from 227 at t = 1 to 31 at t = 8; a longer trail would go below
    // zero from t = 10.
    for (int t = 1; t <= 8; t++)
      picture.mark(mx, 21 - height + t, 0.2f, 255 - 28 * t, rgbOf(qx::YELLOW));
    picture.set(mx, 21 - height, '^', green);
    // The reticle following the pointer.
    picture.set(30 + (f / 2) % 20, 5 + (f / 7) % 10, '+', red);
    // Over 600 frames this counts from 20 down to 16 and the time from 55 to 37, so both lines
    // keep their length and no digit is left over from a longer number.
    text(picture, 0, 23, "Missiles: " + std::to_string(20 - f / 120), white);
    text(picture, 70, 23, "Time: " + std::to_string(55 - f / 33), white);
    frames.push_back(picture);
  }
  return frames;
}

std::vector<CellPicture> fireworks() {
  struct Particle {
    float x, y, dx, dy;
    int age, life;
    std::uint32_t colour;
  };
  const std::uint32_t colours[] = {rgbOf(qx::RED),  rgbOf(qx::GREEN),   rgbOf(qx::YELLOW),
                                   rgbOf(qx::BLUE), rgbOf(qx::MAGENTA), rgbOf(qx::CYAN),
                                   rgbOf(qx::WHITE)};
  // The fixed seed repeats the same fireworks on every run, so byte counts from separate runs can
  // be compared.
  std::mt19937 random(7);
  auto uniform = [&](float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
  };
  // Six bursts of 100 consecutive slots each; the loops below that start and restart bursts depend
  // on this layout.
  std::vector<Particle> particles(600);
  // Refills the 100 slots from `first` with particles that share one origin and colour but have
  // their own direction, speed and a life of 30 to 59 frames. The vertical speed is halved, which
  // makes the burst wider than it is tall.
  auto burst = [&](size_t first) {
    const float x = uniform(10, 70), y = uniform(4, 16);
    const std::uint32_t colour = colours[random() % 7];
    for (size_t i = first; i < first + 100; i++) {
      const float angle = uniform(0, 6.2832f), speed = uniform(0.1f, 1.2f);
      particles[i] = {x,
                      y,
                      speed * std::cos(angle),
                      0.5f * speed * std::sin(angle),
                      0,
                      30 + static_cast<int>(random() % 30),
                      colour};
    }
  };
  for (size_t b = 0; b < 6; b++) burst(b * 100);
  std::vector<CellPicture> frames;
  for (int f = 0; f < FRAMES; f++) {
    CellPicture picture;
    picture.resize(COLUMNS, ROWS, 0);
    centred(picture, 11, "YOU WIN", rgbOf(qx::YELLOW));
    for (size_t b = 0; b < 6; b++) {
      // The first particle's life decides for its whole group: when it ends, all 100 are replaced,
      // including those with life left. Particles that ended sooner stay in their slots until
      // then.
      if (particles[b * 100].age >= particles[b * 100].life) burst(b * 100);
    }
    for (Particle& p : particles) {
      p.x += p.dx;
      p.y += p.dy;
      p.dy += 0.01f;
      p.age++;
      // The age is capped at the life so that opacity stops at 0 for a particle waiting for its
      // group to restart. At age 15 of 30 it is 255 - 127 = 128.
      const int opacity = 255 - 255 * std::min(p.age, p.life) / p.life;
      const float size = 0.05f + 0.4f * static_cast<float>(p.life - p.age) / p.life;
      // Rounds down rather than towards zero, so a particle at -0.5 falls in column -1 and not in
      // column 0.
      picture.mark(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), size,
                   opacity, p.colour);
    }
    frames.push_back(picture);
  }
  return frames;
}

struct Figures {
  double bytes_per_frame;
  size_t max_bytes;
  double median_us;
};

// Every frame after the first (which draws everything in both ways).
Figures measure(const std::vector<CellPicture>& frames, ColourDepth depth, bool whole) {
  // A new screen for each call, so nothing remembered from another scene, depth or mode affects
  // the figures. At least two frames are needed, as the mean divides by one less than their number
  // and the median needs a value.
  TerminalScreen screen(depth);
  screen.update(frames[0]);
  size_t bytes = 0, most = 0;
  std::vector<double> times;
  for (size_t f = 1; f < frames.size(); f++) {
    // Forgetting the last picture makes the next update write every cell. It happens before the
    // clock starts, so its own cost is not counted.
    if (whole) screen.forget();
    const auto start = qxbench::SteadyClock::now();
    const std::string out = screen.update(frames[f]);
    times.push_back(qxbench::msSince(start) * 1000);
    bytes += out.size();
    most = std::max(most, out.size());
  }
  return {static_cast<double>(bytes) / static_cast<double>(frames.size() - 1), most,
          qxbench::median(times)};
}

}  // namespace

int main() {
  struct Scene {
    const char* name;
    std::vector<CellPicture> frames;
    // Only printed beside the results; nothing compares the figures with it.
    const char* target;
  };
  const Scene scenes[] = {{"start screen", startScreen(), "<= 32 B"},
                          {"level", level(), "<= 2 KB"},
                          {"fireworks", fireworks(), "<= 24 KB"}};
  const struct {
    ColourDepth depth;
    const char* name;
  } depths[] = {{ColourDepth::TRUE_COLOUR, "true colour"},
                {ColourDepth::PALETTE_256, "256 palette"},
                {ColourDepth::BASIC_8, "8 basic"}};
  std::printf(
      "80 x 24, %d frames a scene; bytes a frame (mean, most) and microseconds an update "
      "(median); targets: bytes as listed, 2,000 us a frame\n\n",
      FRAMES - 1);
  std::printf("%-13s %-12s %-9s | %10s %7s %7s | %10s %7s | %7s\n", "scene", "depth", "target",
              "changes B", "most B", "us", "whole B", "us", "bytes %");
  for (const Scene& scene : scenes) {
    for (const auto& d : depths) {
      // Both ways run over the same pictures at the same depth, so the last column is a direct
      // ratio of mean bytes: 50 against 5,000 prints as 1.00%.
      const Figures changes = measure(scene.frames, d.depth, false);
      const Figures whole = measure(scene.frames, d.depth, true);
      std::printf("%-13s %-12s %-9s | %10.1f %7zu %7.1f | %10.1f %7.1f | %6.2f%%\n", scene.name,
                  d.name, scene.target, changes.bytes_per_frame, changes.max_bytes,
                  changes.median_us, whole.bytes_per_frame, whole.median_us,
                  100 * changes.bytes_per_frame / whole.bytes_per_frame);
    }
  }
  return 0;
}
