// Milliseconds per frame of drawing and presenting in a real window, for the display manager
// and, in the same run, for the plain way (one SFML rectangle and one SFML text draw per
// character, one SFML circle per particle), as medians:
//   - a full 80 x 24 screen in which every cell changes every frame,
//   - a typical game frame of about 300 characters,
//   - 3,000 live particles over a full screen,
//   - a full 160 x 45 screen in a 1920 x 1080 window.
// Needs a display (DISPLAY, e.g. a virtual one from Xvfb). Usage: bench_display_frame [frames]
#include <SFML/Graphics.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "engine/Quorvex.h"
#include "engine/extras/particles.h"
#include "tests/support/ReferenceCharacters.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Cell {
  qx::Vector where;
  char ch;
  qx::Color colour;
};

const qx::Color COLOURS[] = {qx::RED,     qx::GREEN, qx::YELLOW, qx::BLUE,
                             qx::MAGENTA, qx::CYAN,  qx::WHITE};

// `frames` scenes of `count` characters each on a `columns` x `rows` screen, different in every
// frame; a count of the whole screen fills every cell.
std::vector<std::vector<Cell>> makeScenes(int frames, int count, int columns, int rows,
                                          unsigned seed) {
  std::mt19937 random(seed);
  int cells = columns * rows;
  std::vector<std::vector<Cell>> scenes(frames);
  for (auto& scene : scenes) {
    for (int i = 0; i < count; i++) {
      int cell = count >= cells ? i : static_cast<int>(random() % cells);
      scene.push_back(
          {qx::Vector(static_cast<float>(cell % columns), static_cast<float>(cell / columns)),
           static_cast<char>(33 + random() % 94), COLOURS[random() % 7]});
    }
  }
  return scenes;
}

double medianFrameMs(const std::vector<std::vector<Cell>>& scenes,
                     const std::function<void(const std::vector<Cell>&)>& draw_frame) {
  std::vector<double> times;
  for (const auto& scene : scenes) {
    auto start = SteadyClock::now();
    draw_frame(scene);
    times.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Starts the display and the world on a window of this size.
bool startDisplay(int width, int height, int columns, int rows) {
  qx::Config::getInstance().loadConfig(std::string("font_file:") + QX_FONT_FILE +
                                       ",window_horizontal_pixels:" + std::to_string(width) +
                                       ",window_vertical_pixels:" + std::to_string(height) +
                                       ",window_horizontal_chars:" + std::to_string(columns) +
                                       ",window_vertical_chars:" + std::to_string(rows) + ",");
  if (qx::DisplayManager::getInstance().startUp() != 0) return false;
  qx::WorldManager& world = qx::WorldManager::getInstance();
  qxbench::mustStart(world.startUp(), "world manager");
  qx::Box screen(qx::Vector(0, 0), static_cast<float>(columns), static_cast<float>(rows));
  world.setBoundary(screen);
  world.setView(screen);
  return true;
}

void stopDisplay() {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  world.markForDelete(world.getAllObjects(true));
  world.update();
  world.shutDown();
  qx::DisplayManager::getInstance().shutDown();
}

void report(const char* name, double fast, double slow) {
  std::printf("%-34s %12.3f %16.3f %7.1fx\n", name, fast, slow, slow / fast);
}

// One case: the display's way and the plain way over the same scenes. `extra` draws whatever
// else the frame holds (particles), `extra_plain` the same the plain way.
void measure(const char* name, int frames, int count, int columns, int rows,
             const std::function<void()>& extra = {},
             const std::function<void(sf::RenderWindow&)>& extra_plain = {}) {
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  sf::RenderWindow& window = *display.getWindow();
  qxtest::ReferenceCharacters reference(display.getFont(), display.getCharacterSize(),
                                        qx::cellWidth(), qx::cellHeight(),
                                        display.getBackgroundColor());
  auto displayed = [&](const std::vector<Cell>& scene) {
    for (const Cell& c : scene) display.drawCharacter(c.where, c.ch, c.colour);
    if (extra) extra();
    display.presentFrame();
  };
  auto plain = [&](const std::vector<Cell>& scene) {
    for (const Cell& c : scene) {
      unsigned char r = 0, g = 0, b = 0;
      qx::colorToRGB(c.colour, r, g, b);
      qx::Vector p = qx::spacesToPixels(c.where);
      reference.draw(window, sf::Vector2f(p.getX(), p.getY()), c.ch, sf::Color(r, g, b));
    }
    if (extra_plain) extra_plain(window);
    window.display();
    window.clear(display.getBackgroundColor());
  };
  // Warm up: glyphs rendered into the font page, masks made.
  medianFrameMs(makeScenes(5, count, columns, rows, 9), displayed);
  medianFrameMs(makeScenes(5, count, columns, rows, 9), plain);
  auto scenes = makeScenes(frames, count, columns, rows, 3);
  double fast = medianFrameMs(scenes, displayed);
  double slow = medianFrameMs(scenes, plain);
  report(name, fast, slow);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 120;
  setenv("QUORVEX_LOG", "/dev/null", 0);
  qxbench::mustStart(qx::LogManager::getInstance().startUp(), "log manager");
  if (!startDisplay(1024, 768, 80, 24)) {
    std::fprintf(stderr, "bench_display_frame: no window (is DISPLAY set?)\n");
    return 1;
  }
  std::printf("%-34s %12s %16s %8s\n", "frame", "display ms", "per-character ms", "ratio");
  measure("full screen (1,920 chars)", frames, 1920, 80, 24);
  measure("typical (300 chars)", frames, 300, 80, 24);

  // Particles that neither age nor move: the same 3,000 in every frame.
  std::srand(5);
  qx::addParticles(3000, 0, qx::Vector(40, 12), 30, qx::Vector(0, 0), 0, 6, 2, 0, 0, 1 << 30, 0,
                   255, 75, 255, 69, 0, 60, qx::PLAIN_PARTICLE);
  qx::ObjectList particles = qx::WorldManager::getInstance().objectsOfType("Particle");
  auto draw_particles = [] { qx::WorldManager::getInstance().draw(); };
  auto plain_particles = [&](sf::RenderWindow& window) {
    sf::CircleShape circle;
    for (qx::ObjectListIterator li(&particles); !li.isDone(); li.next()) {
      const qx::Shape shape = li.currentObject()->getShape();
      float radius = shape.getSize() / 2;
      qx::Vector p = qx::spacesToPixels(li.currentObject()->getPosition());
      circle.setRadius(radius);
      circle.setOrigin(radius, radius);
      circle.setPosition(p.getX(), p.getY());
      circle.setFillColor(
          sf::Color(shape.getRed(), shape.getGreen(), shape.getBlue(), shape.getAlpha()));
      window.draw(circle);
    }
  };
  measure("3,000 particles + full screen", frames, 1920, 80, 24, draw_particles, plain_particles);
  stopDisplay();

  if (!startDisplay(1920, 1080, 160, 45)) {
    std::fprintf(stderr, "bench_display_frame: no 1920 x 1080 window\n");
    return 1;
  }
  measure("1920 x 1080 full screen (7,200)", frames, 7200, 160, 45);
  stopDisplay();
  return 0;
}
