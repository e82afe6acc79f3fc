// Milliseconds per frame of drawing and presenting characters in a real window: a full
// 80 x 24 screen in which every cell changes every frame, and a typical game frame of about
// 300 characters. Each is measured for the display manager and for the per-character way
// (one SFML rectangle and one SFML text draw per character) in the same run, as medians.
// Needs a display (DISPLAY, e.g. a virtual one from Xvfb). Usage: bench_display_frame [frames]
#include <SFML/Graphics.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/Quorvex.h"
#include "tests/support/ReferenceCharacters.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Cell {
  qx::Vector where;
  char ch;
  qx::Color colour;
};

// `frames` scenes of `count` characters each, different in every frame.
std::vector<std::vector<Cell>> makeScenes(int frames, int count, unsigned seed) {
  std::mt19937 random(seed);
  const qx::Color colours[] = {qx::RED,     qx::GREEN, qx::YELLOW, qx::BLUE,
                               qx::MAGENTA, qx::CYAN,  qx::WHITE};
  std::vector<std::vector<Cell>> scenes(frames);
  for (auto& scene : scenes) {
    for (int i = 0; i < count; i++) {
      int cell = count >= 1920 ? i : static_cast<int>(random() % 1920);
      scene.push_back({qx::Vector(static_cast<float>(cell % 80), static_cast<float>(cell / 80)),
                       static_cast<char>(33 + random() % 94), colours[random() % 7]});
    }
  }
  return scenes;
}

template <typename DrawFrame>
double medianFrameMs(const std::vector<std::vector<Cell>>& scenes, DrawFrame draw_frame) {
  std::vector<double> times;
  for (const auto& scene : scenes) {
    auto start = SteadyClock::now();
    draw_frame(scene);
    times.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 120;
  setenv("QUORVEX_LOG", "/dev/null", 0);
  qx::LogManager::getInstance().startUp();
  qx::Config::getInstance().loadConfig(std::string("font_file:") + QX_FONT_FILE + ",");
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  if (display.startUp() != 0) {
    std::fprintf(stderr, "bench_display_frame: no window (is DISPLAY set?)\n");
    return 1;
  }
  qx::WorldManager::getInstance().startUp();
  qx::WorldManager::getInstance().setView(qx::Box(qx::Vector(0, 0), 80, 24));
  sf::RenderWindow& window = *display.getWindow();
  qxtest::ReferenceCharacters reference(display.getFont(), display.getCharacterSize(),
                                        qx::cellWidth(), qx::cellHeight(),
                                        display.getBackgroundColor());

  auto batched = [&](const std::vector<Cell>& scene) {
    for (const Cell& c : scene) display.drawCharacter(c.where, c.ch, c.colour);
    display.presentFrame();
  };
  auto per_character = [&](const std::vector<Cell>& scene) {
    for (const Cell& c : scene) {
      unsigned char r = 0, g = 0, b = 0;
      qx::colorToRGB(c.colour, r, g, b);
      qx::Vector p = qx::spacesToPixels(c.where);
      reference.draw(window, sf::Vector2f(p.getX(), p.getY()), c.ch, sf::Color(r, g, b));
    }
    window.display();
    window.clear(display.getBackgroundColor());
  };

  std::printf("%-28s %12s %16s %8s\n", "frame", "display ms", "per-character ms", "ratio");
  for (int count : {1920, 300}) {
    auto scenes = makeScenes(frames, count, 3);
    medianFrameMs(makeScenes(5, count, 9), batched);  // warm up: glyphs rendered into the font page
    medianFrameMs(makeScenes(5, count, 9), per_character);
    double fast = medianFrameMs(scenes, batched);
    double slow = medianFrameMs(scenes, per_character);
    std::printf("%-28s %12.3f %16.3f %7.1fx\n",
                count >= 1920 ? "full screen (1,920 chars)" : "typical (300 chars)", fast, slow,
                slow / fast);
  }
  display.shutDown();
  return 0;
}
