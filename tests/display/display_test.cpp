// The display in a real window on the (virtual) X display: pixels are read back from it.
#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/LogManager.h"
#include "engine/core/platform.h"
#include "engine/display/DisplayManager.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReferenceCharacters.h"
#include "tests/support/display.h"
#include "tests/support/glDriver.h"
#include "tests/support/poll.h"
#include "tests/support/x11.h"

using qx::DisplayManager;
using qx::Vector;

namespace {

// The pixel rectangle of a cell (column, row) in the window, as the display places a
// character's background there.
sf::IntRect cellRect(int column, int row) {
  float w = qx::cellWidth();
  float h = qx::cellHeight();
  float x = column * w - w / 10;
  float y = row * h + h / 5;
  return sf::IntRect(static_cast<int>(std::ceil(x)), static_cast<int>(std::ceil(y)),
                     static_cast<int>(w) - 1, static_cast<int>(h) - 1);
}

// How many pixels of a rectangle have exactly this colour.
int countColour(const sf::Image& image, sf::IntRect area, sf::Color colour) {
  int n = 0;
  for (int y = area.top; y < area.top + area.height; y++) {
    for (int x = area.left; x < area.left + area.width; x++) {
      if (x >= 0 && y >= 0 && x < static_cast<int>(image.getSize().x) &&
          y < static_cast<int>(image.getSize().y)) {
        n += image.getPixel(x, y) == colour;
      }
    }
  }
  return n;
}

// How many pixels of a rectangle are within `tolerance` of this colour in every channel: a thin
// glyph's strokes are blended with the background at their edges.
int countNear(const sf::Image& image, sf::IntRect area, sf::Color colour, int tolerance) {
  int n = 0;
  for (int y = std::max(area.top, 0);
       y < area.top + area.height && y < static_cast<int>(image.getSize().y); y++) {
    for (int x = std::max(area.left, 0);
         x < area.left + area.width && x < static_cast<int>(image.getSize().x); x++) {
      const sf::Color c = image.getPixel(x, y);
      n += std::abs(c.r - colour.r) <= tolerance && std::abs(c.g - colour.g) <= tolerance &&
           std::abs(c.b - colour.b) <= tolerance;
    }
  }
  return n;
}

sf::Image frame() {
  DisplayManager& display = DisplayManager::getInstance();
  return qxtest::captureWindow(*display.drawDirectly());
}

}  // namespace

TEST(Display, BeforeStartUpNothingDraws) {
  qxtest::LogCapture capture;
  DisplayManager& display = DisplayManager::getInstance();
  EXPECT_EQ(display.drawCharacter(Vector(1, 1), 'a', qx::RED), -1);
  EXPECT_EQ(display.drawText(Vector(1, 1), "hi", qx::JUSTIFY_LEFT, qx::RED), -1);
  EXPECT_EQ(display.presentFrame(), -1);
  EXPECT_EQ(display.getWindow(), nullptr);
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"DisplayManager not started!", "DisplayManager not started!",
                                      "DisplayManager not started!"}));
}

TEST(Display, HeadlessStartsWithoutAWindowAndDrawsNothing) {
  qxtest::LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(1);
  ASSERT_EQ(
      qxtest::startDisplay("headless:true,window_horizontal_chars:60,window_vertical_chars:20,"),
      0);
  DisplayManager& display = DisplayManager::getInstance();
  EXPECT_TRUE(display.isStarted());
  EXPECT_EQ(display.getWindow(), nullptr);
  EXPECT_EQ(display.getHorizontalChars(), 60);
  EXPECT_EQ(display.getVerticalChars(), 20);
  EXPECT_EQ(display.drawCharacter(Vector(1, 1), 'a', qx::RED), -1);
  EXPECT_EQ(display.drawCharacter(Vector(1, 1), 'a', 1, 2, 3), -1);
  EXPECT_EQ(display.drawText(Vector(1, 1), "hi", qx::JUSTIFY_LEFT, qx::RED), -1);
  EXPECT_EQ(display.presentFrame(), -1);
  EXPECT_FALSE(display.setBackgroundColor(qx::BLUE));
  EXPECT_TRUE(capture.has("DisplayManager::startUp(): no graphics in headless mode."));
  EXPECT_FALSE(capture.has("DisplayManager not started!"));
}

TEST(Display, CellGeometryAndCharacterSize) {
  ASSERT_EQ(qxtest::startDisplay(), 0);  // 1024 x 768 pixels, 80 x 24 cells, font scale 2
  DisplayManager& display = DisplayManager::getInstance();
  EXPECT_FLOAT_EQ(qx::cellWidth(), 12.8f);
  EXPECT_FLOAT_EQ(qx::cellHeight(), 32.0f);
  EXPECT_EQ(display.getCharacterSize(), 25u);
  EXPECT_EQ(qx::spacesToPixels(Vector(10, 2)), Vector(128, 64));
  EXPECT_EQ(qx::pixelsToSpaces(Vector(128, 64)), Vector(10, 2));
  EXPECT_EQ(display.getWindow()->getSize(), sf::Vector2u(1024, 768));
}

TEST(Display, OtherWindowAndCellSizes) {
  ASSERT_EQ(
      qxtest::startDisplay("window_horizontal_pixels:640,window_vertical_pixels:480,"
                           "window_horizontal_chars:40,window_vertical_chars:20,font_scale:1.5,"),
      0);
  EXPECT_FLOAT_EQ(qx::cellWidth(), 16.0f);
  EXPECT_FLOAT_EQ(qx::cellHeight(), 24.0f);
  EXPECT_EQ(DisplayManager::getInstance().getCharacterSize(), 24u);
  EXPECT_EQ(DisplayManager::getInstance().getWindow()->getSize(), sf::Vector2u(640, 480));
}

TEST(Display, ZeroPixelsTakeTheDesktopSize) {
  ASSERT_EQ(qxtest::startDisplay("window_horizontal_pixels:0,window_vertical_pixels:0,"), 0);
  sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
  DisplayManager& display = DisplayManager::getInstance();
  EXPECT_EQ(display.getHorizontalPixels(), static_cast<int>(desktop.width));
  EXPECT_EQ(display.getVerticalPixels(), static_cast<int>(desktop.height));
  EXPECT_FLOAT_EQ(qx::cellWidth(), desktop.width / 80.0f);
}

TEST(Display, SecondStartUpAndMissingFont) {
  qxtest::LogCapture capture;
  ASSERT_EQ(qxtest::startDisplay(), 0);
  EXPECT_EQ(DisplayManager::getInstance().startUp(), -1);
  DisplayManager::getInstance().shutDown();
  EXPECT_EQ(DisplayManager::getInstance().getWindow(), nullptr);
  qx::Config::getInstance().loadConfig("font_file:/nonexistent/font.ttf,");
  testing::internal::CaptureStderr();  // SFML's own complaint
  EXPECT_EQ(DisplayManager::getInstance().startUp(), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(DisplayManager::getInstance().isStarted());
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "DisplayManager::startup(): Warning! DisplayManager already started.",
                "DisplayManager::startUp(): Error! Unable to open font from file "
                "'/nonexistent/font.ttf'.",
            }));
}

// SFML ends the whole program when it cannot reach the X server; the display must notice first.
TEST(Display, AnUnreachableDisplayFailsToStartInsteadOfEndingTheProgram) {
  qxtest::LogCapture capture;
  std::string display_name = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  setenv("DISPLAY", ":4321", 1);  // no server answers there
  EXPECT_FALSE(qx::windowSystemAvailable());
  EXPECT_EQ(qxtest::startDisplay(), -1);
  setenv("DISPLAY", display_name.c_str(), 1);
  EXPECT_FALSE(DisplayManager::getInstance().isStarted());
  EXPECT_FALSE(DisplayManager::getInstance().hasWindow());
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"DisplayManager::startUp(): Unable to allocate window!"});
  EXPECT_TRUE(qx::windowSystemAvailable());
}
TEST(Display, CharactersLandInTheirCellsInTheirColours) {
  ASSERT_EQ(
      qxtest::startDisplay("window_horizontal_pixels:800,window_vertical_pixels:480,"
                           "window_horizontal_chars:40,window_vertical_chars:20,font_scale:1,"),
      0);
  DisplayManager& display = DisplayManager::getInstance();
  display.presentFrame();  // start from a cleared window
  EXPECT_EQ(display.drawCharacter(Vector(5, 3), '#', qx::RED), 0);
  EXPECT_EQ(display.drawCharacter(Vector(20, 10), '@', 0, 200, 100), 0);
  sf::Image image = frame();
  // Glyphs of the game's font are thin: a few pixels of their core have the colour exactly.
  EXPECT_GT(countColour(image, cellRect(5, 3), sf::Color::Red), 5);
  EXPECT_GT(countColour(image, cellRect(20, 10), sf::Color(0, 200, 100)), 5);
  EXPECT_EQ(countColour(image, cellRect(6, 3), sf::Color::Red), 0);
  EXPECT_EQ(countColour(image, cellRect(10, 10), sf::Color(0, 200, 100)), 0);

  // world positions are drawn relative to the view
  qx::WorldManager::getInstance().setView(qx::Box(Vector(2, 1), 40, 20));
  display.presentFrame();
  display.drawCharacter(Vector(7, 4), '#', qx::RED);
  EXPECT_GT(countColour(frame(), cellRect(5, 3), sf::Color::Red), 5);
}

TEST(Display, TextJustification) {
  ASSERT_EQ(
      qxtest::startDisplay("window_horizontal_pixels:800,window_vertical_pixels:480,"
                           "window_horizontal_chars:40,window_vertical_chars:20,font_scale:1,"),
      0);
  DisplayManager& display = DisplayManager::getInstance();
  struct Case {
    qx::Justification justification;
    int first_column;
  };
  for (Case c : {Case{qx::JUSTIFY_LEFT, 10}, Case{qx::JUSTIFY_CENTER, 8},
                 Case{qx::JUSTIFY_RIGHT, 6}, Case{static_cast<qx::Justification>(7), 10}}) {
    display.presentFrame();
    EXPECT_EQ(display.drawText(Vector(10, 5), "MMMM", c.justification, qx::GREEN), 0);
    sf::Image image = frame();
    std::vector<int> columns;
    for (int column = 0; column < 20; column++) {
      if (countNear(image, cellRect(column, 5), sf::Color::Green, 100) > 10)
        columns.push_back(column);
    }
    std::vector<int> want;
    for (int i = 0; i < 4; i++) want.push_back(c.first_column + i);
    EXPECT_EQ(columns, want) << "justification " << c.justification;
  }
  display.presentFrame();
  EXPECT_EQ(display.drawText(Vector(10, 5), "", qx::JUSTIFY_CENTER, qx::GREEN), 0);
  EXPECT_EQ(countColour(frame(), sf::IntRect(0, 0, 800, 480), sf::Color::Green), 0);
}

TEST(Display, BackgroundColourFromConfigurationAndLater) {
  ASSERT_EQ(qxtest::startDisplay("window_background_color:blue,window_horizontal_pixels:320,"
                                 "window_vertical_pixels:240,"),
            0);
  DisplayManager& display = DisplayManager::getInstance();
  display.presentFrame();
  sf::IntRect whole(0, 0, 320, 240);
  EXPECT_EQ(countColour(frame(), whole, sf::Color::Blue), 320 * 240);
  EXPECT_TRUE(display.setBackgroundColor(qx::MAGENTA));
  display.presentFrame();
  display.drawCharacter(Vector(3, 3), ' ', qx::WHITE);  // a blank cell is its background
  EXPECT_EQ(countColour(frame(), whole, sf::Color::Magenta), 320 * 240);
  display.shutDown();
}

// A full screen of characters plus overdraw at odd positions, drawn by the display and by the
// per-character reference; `turned` turns every seventh character, `recolour` changes the
// background colour halfway through.
struct Scene {
  const char* name;
  bool turned;
  bool recolour;
  bool composed;  // composed on the CPU, or drawn into the window in batches
};

void PrintTo(const Scene& scene, std::ostream* out) {
  *out << scene.name;
}

class BatchedDrawing : public testing::TestWithParam<Scene> {};

TEST_P(BatchedDrawing, GivesThePictureOfCharacterByCharacterDrawing) {
  const Scene& scene_kind = GetParam();
  ASSERT_EQ(qxtest::startDisplay(), 0);
  DisplayManager& display = DisplayManager::getInstance();
  display.setComposeFrom(scene_kind.composed ? 0 : 1 << 30);
  sf::RenderWindow& window = *display.drawDirectly();
  const qx::Color colours[] = {qx::RED,     qx::GREEN, qx::YELLOW, qx::BLUE,
                               qx::MAGENTA, qx::CYAN,  qx::WHITE};
  std::mt19937 random(5);
  struct Cell {
    Vector where;
    char ch;
    qx::Color colour;
    float angle;
  };
  std::vector<Cell> scene;
  for (int y = 0; y < 24; y++) {
    for (int x = 0; x < 80; x++) {
      scene.push_back(
          {Vector(x, y), static_cast<char>(33 + random() % 94), colours[random() % 7], 0});
    }
  }
  for (int i = 0; i < 300; i++) {  // overdraw, including positions between cells
    scene.push_back({Vector((random() % 1580) / 20.0f, (random() % 470) / 20.0f),
                     static_cast<char>(33 + random() % 94), colours[random() % 7], 0});
  }
  if (scene_kind.turned) {
    for (size_t i = 0; i < scene.size(); i += 7) scene[i].angle = 30;
  }
  const size_t halfway = scene.size() / 2;

  display.setBackgroundColor(qx::BLACK);
  display.presentFrame();
  for (size_t i = 0; i < scene.size(); i++) {
    if (scene_kind.recolour && i == halfway) display.setBackgroundColor(qx::BLUE);
    const Cell& c = scene[i];
    unsigned char r = 0, g = 0, b = 0;
    qx::colorToRGB(c.colour, r, g, b);
    display.drawCharacter(c.where, c.ch, r, g, b, c.angle);
  }
  sf::Image batched = frame();

  display.setBackgroundColor(qx::BLACK);
  display.presentFrame();
  // The reference goes straight into the window, past the display: it starts from a clear
  // window of its own (a composed frame leaves the window as it was, to be covered whole).
  window.clear(sf::Color::Black);
  qxtest::ReferenceCharacters black(display.getFont(), display.getCharacterSize(), qx::cellWidth(),
                                    qx::cellHeight(), sf::Color::Black);
  qxtest::ReferenceCharacters blue(display.getFont(), display.getCharacterSize(), qx::cellWidth(),
                                   qx::cellHeight(), sf::Color::Blue);
  for (size_t i = 0; i < scene.size(); i++) {
    const Cell& c = scene[i];
    unsigned char r = 0, g = 0, b = 0;
    qx::colorToRGB(c.colour, r, g, b);
    Vector p = qx::spacesToPixels(qx::worldToView(c.where));
    qxtest::ReferenceCharacters& reference = scene_kind.recolour && i >= halfway ? blue : black;
    reference.draw(window, sf::Vector2f(p.getX(), p.getY()), c.ch, sf::Color(r, g, b), c.angle);
  }
  sf::Image plain = qxtest::captureWindow(window);

  // Same places, same order, same colours. The per-character way has the graphics pipeline
  // move each glyph into place, the batch moves them beforehand: the float rounding differs,
  // and a handful of anti-aliased glyph-edge pixels come out one level apart.
  EXPECT_LE(qxtest::largestChannelDifference(batched, plain), 1);
  EXPECT_LE(qxtest::countDifferentPixels(batched, plain), 1024 * 768 / 2000);
  EXPECT_GT(countColour(batched, sf::IntRect(0, 0, batched.getSize().x, batched.getSize().y),
                        sf::Color::Black),
            1000);
}

INSTANTIATE_TEST_SUITE_P(Scenes, BatchedDrawing,
                         testing::Values(Scene{"Plain", false, false, false},
                                         Scene{"Turned", true, false, false},
                                         Scene{"Recoloured", false, true, false},
                                         Scene{"PlainComposed", false, false, true},
                                         Scene{"TurnedComposed", true, false, true},
                                         Scene{"RecolouredComposed", false, true, true}),
                         [](const testing::TestParamInfo<Scene>& info) {
                           return std::string(info.param.name);
                         });

// Whatever is drawn straight into the window is covered by the characters drawn after it,
// their backgrounds included, whichever way the frame goes to the window.
TEST(Display, CharactersDrawnAfterDirectDrawingCoverIt) {
  for (int compose_from : {0, 1 << 30}) {
    ASSERT_EQ(qxtest::startDisplay(), 0);
    DisplayManager& display = DisplayManager::getInstance();
    display.setComposeFrom(compose_from);
    display.presentFrame();
    display.drawCharacter(Vector(2, 2), 'A', qx::GREEN);
    sf::RectangleShape red(sf::Vector2f(1024, 768));
    red.setFillColor(sf::Color::Red);
    display.drawDirectly()->draw(red);
    display.drawCharacter(Vector(5, 3), '.', qx::WHITE);
    sf::Image image = frame();
    // The cell's background is black again; around it the red stays, and it covers the 'A'.
    EXPECT_GT(countColour(image, cellRect(5, 3), sf::Color::Black), 200) << compose_from;
    EXPECT_GT(countColour(image, cellRect(6, 3), sf::Color::Red), 200) << compose_from;
    EXPECT_EQ(countColour(image, cellRect(2, 2), sf::Color::Green), 0) << compose_from;
    display.shutDown();
    qx::WorldManager::getInstance().shutDown();
  }
}

// Pixels in which two readings of the window differ.
long differentPixels(const qxtest::WindowShot& a, const qxtest::WindowShot& b) {
  long n = 0;
  for (int y = 0; y < a.area().height; y++) {
    for (int x = 0; x < a.area().width; x++) n += a.pixel(x, y) != b.pixel(x, y);
  }
  return n;
}

// The window read back once it has settled. A composed frame goes to the display over the
// engine's own connection, in bands, and a reading over another connection can land between
// them; two readings in a row that agree show the frame once it has landed whole.
qxtest::WindowShot settledShot(unsigned long id) {
  qxtest::WindowShot last = qxtest::WindowShot::capture(id);
  for (int i = 0; i < 50; i++) {
    qxtest::WindowShot next = qxtest::WindowShot::capture(id);
    if (next.valid() && last.valid() && differentPixels(last, next) == 0) return next;
    last = next;
  }
  return last;
}

// A frame composed whole is put straight into the window, only its changed rows after the
// first: what the window shows is the picture of the frame, the same as the window's own
// drawing of it, after frames drawn into the window, after changes and after another window
// passed over part of it.
TEST(Display, ComposedFramesPutIntoTheWindowShowTheWholePicture) {
  ASSERT_EQ(qxtest::startDisplay(), 0);
  DisplayManager& display = DisplayManager::getInstance();
  display.setComposeFrom(0);
  unsigned long id = display.getWindow()->getSystemHandle();
  const qxtest::PixelRect whole{0, 0, 1024, 768};
  // Wholly on the screen, so that all of it can be read back.
  display.getWindow()->setPosition(sf::Vector2i(0, 0));
  ASSERT_TRUE(
      qxtest::waitUntil([&] { return qxtest::WindowShot::capture(id, whole).valid(); }, 20));
  std::mt19937 random(17);
  struct Cell {
    Vector where;
    char ch;
    qx::Color colour;
  };
  auto scene = [&](int count) {
    std::vector<Cell> cells;
    for (int i = 0; i < count; i++) {
      int cell = count >= 1920 ? i : static_cast<int>(random() % 1920);
      cells.push_back({Vector(cell % 80, cell / 80), static_cast<char>(33 + random() % 94),
                       static_cast<qx::Color>(1 + random() % 7)});
    }
    return cells;
  };
  auto draw = [&](const std::vector<Cell>& cells) {
    for (const Cell& c : cells) display.drawCharacter(c.where, c.ch, c.colour);
    sf::Vector2f corners[] = {{300, 300}, {420, 310}, {360, 420}};
    display.drawPolygon(sf::Vector2f(360, 340), corners, 3, sf::Color(0, 200, 255, 140));
  };
  // The frame put whole, after a window passed over all of this one.
  auto wholePut = [&](const std::vector<Cell>& cells) {
    EXPECT_TRUE(qxtest::passWindowOver(id, whole));
    draw(cells);
    display.presentFrame();
    return settledShot(id);
  };

  display.presentFrame();
  std::vector<Cell> full = scene(1920);
  draw(full);
  display.presentFrame();
  qxtest::WindowShot put = settledShot(id);
  ASSERT_TRUE(put.valid());
  draw(full);
  sf::Image drawn = frame();  // the window's own drawing of the same frame, then shown
  long differences = 0;
  for (int y = 0; y < 768; y++) {
    for (int x = 0; x < 1024; x++) {
      sf::Color c = drawn.getPixel(x, y);
      differences += put.pixel(x, y) != ((static_cast<std::uint32_t>(c.r) << 16) |
                                         (static_cast<std::uint32_t>(c.g) << 8) | c.b);
    }
  }
  EXPECT_EQ(differences, 0);
  display.presentFrame();
  draw(scene(6));
  display.presentFrame();
  sf::RectangleShape red(sf::Vector2f(1024, 768));
  red.setFillColor(sf::Color::Red);
  display.draw(red);
  display.presentFrame();

  // After a frame the window drew itself, then from one composed frame to the next, with a
  // window passing over this one, and on a new background.
  for (int step = 0; step < 4; step++) {
    std::vector<Cell> few = scene(6);
    if (step == 2) {
      EXPECT_TRUE(qxtest::passWindowOver(id, qxtest::PixelRect{200, 150, 500, 400}));
    }
    if (step == 3) {
      display.setBackgroundColor(qx::BLUE);  // from the next frame
      display.presentFrame();
    }
    draw(few);
    display.presentFrame();
    qxtest::WindowShot changed = settledShot(id);
    EXPECT_EQ(differentPixels(changed, wholePut(few)), 0) << "step " << step;
  }
  display.shutDown();
  qx::WorldManager::getInstance().shutDown();
}

// A saved frame is the picture the window is about to show: a frame composed whole is written
// from the composed picture, one drawn partly into the window is read back from it; both give
// what reading the window gives (an other format than PNG is always read back).
TEST(Display, ASavedFrameIsThePictureAboutToBeShown) {
  ASSERT_EQ(qxtest::startDisplay(), 0);
  DisplayManager& display = DisplayManager::getInstance();
  display.setComposeFrom(0);
  qxtest::TempDir dir;
  const sf::Color ORANGE(255, 140, 0);  // a colour no character has
  auto load = [&](const std::string& name) {
    EXPECT_EQ(display.saveFrame(dir.path() + "/" + name), 0) << name;
    sf::Image image;
    EXPECT_TRUE(image.loadFromFile(dir.path() + "/" + name)) << name;
    return image;
  };
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "drawn partly into the window" : "composed whole");
    display.presentFrame();
    if (direct) {
      sf::RectangleShape band(sf::Vector2f(1024, 100));
      band.setFillColor(ORANGE);
      display.draw(band);
    }
    for (int i = 0; i < 300; i++)
      display.drawCharacter(Vector(i % 80, i / 80 * 5), static_cast<char>(33 + i % 94),
                            static_cast<qx::Color>(1 + i % 7));
    sf::Vector2f corners[] = {{300, 300}, {420, 310}, {360, 420}};
    display.drawPolygon(sf::Vector2f(360, 340), corners, 3, sf::Color(0, 200, 255, 140));
    const sf::Image png = load("frame.png");
    const sf::Image bmp = load("frame.bmp");
    ASSERT_EQ(png.getSize(), sf::Vector2u(1024, 768));
    ASSERT_EQ(bmp.getSize(), png.getSize());
    long differences = 0, blank = 0;
    for (unsigned y = 0; y < 768; y++) {
      for (unsigned x = 0; x < 1024; x++) {
        differences += png.getPixel(x, y) != bmp.getPixel(x, y);
        blank += png.getPixel(x, y) == sf::Color::Black;
      }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(1024 * 768 - blank, 3000);  // the characters are in it
    EXPECT_EQ(countColour(png, sf::IntRect(0, 0, 1024, 100), ORANGE) > 0, direct);
  }
  display.shutDown();
  qx::WorldManager::getInstance().shutDown();
}

// At the default window (1024 x 768, 80 x 24 cells, font_scale 2) every printable character
// drawn alone keeps its ink inside its own cell, so that a neighbour's background never cuts it.
// Each is drawn in every other column of five (the five ways a cell's left edge falls on the
// pixels), with empty cells all around it. Ink is a pixel more than 2 % brighter than the
// background: the glyph's filtered edge leaves traces of 1/255 a pixel further, which no one
// can see and the next cell's background would not change.
TEST(Display, EveryPrintableCharacterStaysInItsCell) {
  ASSERT_EQ(qxtest::startDisplay(), 0);
  DisplayManager& display = DisplayManager::getInstance();
  ASSERT_EQ(display.getHorizontalPixels(), 1024);
  ASSERT_EQ(display.getVerticalChars(), 24);
  display.setComposeFrom(0);
  qxtest::TempDir dir;
  // 94 characters x 5 columns: slots of every other column and row, 40 x 12 of them.
  struct Drawn {
    char ch;
    sf::IntRect cell;  // the pixels whose centres lie in the cell's background rectangle
  };
  std::vector<Drawn> drawn;
  display.presentFrame();
  int slot = 0;
  for (char ch = 33; ch < 127; ch++) {
    for (int phase = 0; phase < 5; phase++, slot++) {
      const int column = (slot % 40) * 2, row = (slot / 40) * 2;
      display.drawCharacter(Vector(column, row), ch, qx::WHITE);
      const float w = qx::cellWidth(), h = qx::cellHeight();
      const float left = column * w - w / 10, top = row * h + h / 5;
      const int x0 = static_cast<int>(std::ceil(left - 0.5f));
      const int y0 = static_cast<int>(std::ceil(top - 0.5f));
      const int x1 = static_cast<int>(std::ceil(left + w - 0.5f));
      const int y1 = static_cast<int>(std::ceil(top + h - 0.5f));
      drawn.push_back({ch, sf::IntRect(x0, y0, x1 - x0, y1 - y0)});
    }
  }
  ASSERT_EQ(display.saveFrame(dir.path() + "/cells.png"), 0);
  sf::Image picture;
  ASSERT_TRUE(picture.loadFromFile(dir.path() + "/cells.png"));
  std::string spilled;
  long ink_inside = 0;
  for (unsigned y = 0; y < picture.getSize().y; y++) {
    for (unsigned x = 0; x < picture.getSize().x; x++) {
      const sf::Color c = picture.getPixel(x, y);
      if (std::max({c.r, c.g, c.b}) <= 5) continue;
      // Slots are two cells apart: the nearest drawn cell is the only one it can be from.
      const int column = static_cast<int>(x / qx::cellWidth() + 0.5f) / 2 * 2;
      const int row = static_cast<int>(y / qx::cellHeight()) / 2 * 2;
      const auto owner = std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) {
        return d.cell.contains(static_cast<int>(x), static_cast<int>(y));
      });
      if (owner != drawn.end()) {
        ink_inside++;
        continue;
      }
      const int near = std::min(row / 2 * 40 + column / 2, static_cast<int>(drawn.size()) - 1);
      if (spilled.find(drawn[near].ch) == std::string::npos) spilled += drawn[near].ch;
    }
  }
  EXPECT_EQ(spilled, "") << "characters with ink outside their cell";
  EXPECT_GT(ink_inside, 94 * 5 * 10);  // every character left ink
  display.shutDown();
  qx::WorldManager::getInstance().shutDown();
}

// A window of another size than the picture shows the picture scaled to the largest size that
// fits, centred, with the background colour around it.
TEST(Display, AWindowOfAnotherSizeShowsThePictureScaledAndCentred) {
  ASSERT_EQ(qxtest::startDisplay(), 0);
  DisplayManager& display = DisplayManager::getInstance();
  sf::RenderWindow& window = *display.getWindow();
  const unsigned long id = window.getSystemHandle();
  window.setPosition(sf::Vector2i(0, 0));
  // A red block from (256, 160) to (384, 320) of the picture, the rest black.
  auto draw = [&] {
    sf::Vector2f corners[] = {{256, 160}, {384, 160}, {384, 320}, {256, 320}};
    display.drawPolygon(sf::Vector2f(320, 240), corners, 4, sf::Color::Red);
  };
  struct Size {
    unsigned width, height;
  };
  for (Size size : {Size{1400, 600}, Size{700, 700}, Size{1024, 768}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    // Resized from outside, as a player or a window manager resizes it; the window's word of
    // it is passed on as the input manager passes it on.
    ASSERT_EQ(std::system(("xdotool windowsize " + std::to_string(id) + " " +
                           std::to_string(size.width) + " " + std::to_string(size.height))
                              .c_str()),
              0);
    sf::Event event;
    ASSERT_TRUE(qxtest::waitUntil(
        [&] {
          while (window.pollEvent(event))
            if (event.type == sf::Event::Resized) display.fitToWindow();
          return window.getSize() == sf::Vector2u(size.width, size.height);
        },
        10));
    qxtest::WindowShot shot;
    const float scale = std::min(size.width / 1024.0f, size.height / 768.0f);
    const int left = static_cast<int>((size.width - 1024 * scale) / 2);
    const int top = static_cast<int>((size.height - 768 * scale) / 2);
    // The block scaled, less two pixels at each edge, which filtering may blend.
    const int x0 = left + static_cast<int>(256 * scale) + 2;
    const int x1 = left + static_cast<int>(384 * scale) - 2;
    const int y0 = top + static_cast<int>(160 * scale) + 2;
    const int y1 = top + static_cast<int>(320 * scale) - 2;
    EXPECT_TRUE(qxtest::waitUntil(
        [&] {
          draw();
          display.presentFrame();
          shot = qxtest::WindowShot::capture(id);
          return shot.valid() && shot.area().width == static_cast<int>(size.width) &&
                 shot.count(qxtest::PixelRect{x0, y0, x1 - x0, y1 - y0}, 255, 0, 0, 10) ==
                     static_cast<long>(x1 - x0) * (y1 - y0);
        },
        10))
        << "the block is not where the scale puts it";
    // Red nowhere else: a margin of two pixels around the block's edges (filtered) aside.
    EXPECT_EQ(shot.count(255, 0, 0, 10) -
                  shot.count(qxtest::PixelRect{x0 - 4, y0 - 4, x1 - x0 + 8, y1 - y0 + 8}, 255, 0,
                             0, 10),
              0);
    if (const char* dir = std::getenv("QX_SCALE_SHOTS"))
      shot.savePng(std::string(dir) + "/scaled-" + std::to_string(size.width) + ".png");
  }
  display.shutDown();
  qx::WorldManager::getInstance().shutDown();
}

struct WindowSize {
  const char* name;
  int width, height, columns, rows;
};

void PrintTo(const WindowSize& size, std::ostream* out) {
  *out << size.name;
}

class ComposedAtAnySize : public testing::TestWithParam<WindowSize> {};

// A full screen composed on the CPU gives the character-by-character picture whatever the
// window's and the cells' sizes.
TEST_P(ComposedAtAnySize, FullScreenGivesThePictureOfCharacterByCharacterDrawing) {
  const WindowSize& size = GetParam();
  ASSERT_EQ(qxtest::startDisplay("window_horizontal_pixels:" + std::to_string(size.width) +
                                 ",window_vertical_pixels:" + std::to_string(size.height) +
                                 ",window_horizontal_chars:" + std::to_string(size.columns) +
                                 ",window_vertical_chars:" + std::to_string(size.rows) + ","),
            0);
  DisplayManager& display = DisplayManager::getInstance();
  display.setComposeFrom(0);
  display.presentFrame();
  std::mt19937 random(11);
  struct Cell {
    Vector where;
    char ch;
    sf::Color colour;
  };
  std::vector<Cell> scene;
  for (int y = 0; y < size.rows; y++) {
    for (int x = 0; x < size.columns; x++) {
      scene.push_back({Vector(x, y), static_cast<char>(33 + random() % 94),
                       sf::Color(random() % 256, random() % 256, random() % 256)});
    }
  }
  for (const Cell& c : scene)
    display.drawCharacter(c.where, c.ch, c.colour.r, c.colour.g, c.colour.b);
  sf::RenderWindow& window = *display.drawDirectly();
  sf::Image composed = qxtest::captureWindow(window);

  window.clear(sf::Color::Black);
  qxtest::ReferenceCharacters reference(display.getFont(), display.getCharacterSize(),
                                        qx::cellWidth(), qx::cellHeight(), sf::Color::Black);
  for (const Cell& c : scene) {
    Vector p = qx::spacesToPixels(c.where);
    reference.draw(window, sf::Vector2f(p.getX(), p.getY()), c.ch, c.colour);
  }
  sf::Image plain = qxtest::captureWindow(window);
  EXPECT_LE(qxtest::largestChannelDifference(composed, plain), 1);
  // As for the batches, a few anti-aliased glyph edges come out one level apart: the window
  // moves each plain glyph itself, with its own float rounding.
  EXPECT_LE(qxtest::countDifferentPixels(composed, plain), size.width * size.height / 1000);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComposedAtAnySize,
                         testing::Values(WindowSize{"Wide1920x1080", 1920, 1080, 160, 45},
                                         WindowSize{"Default1024x768", 1024, 768, 80, 24},
                                         WindowSize{"Tiny160x90", 160, 90, 16, 6}),
                         [](const testing::TestParamInfo<WindowSize>& info) {
                           return std::string(info.param.name);
                         });

// The driver the window tests keep loaded for the leak check is found where this machine has it.
TEST(GlDriver, TheSoftwareDriverIsFoundAndKeptLoaded) {
  EXPECT_NE(qxtest::softwareGlDriver(), "");
  EXPECT_TRUE(qxtest::keepGlDriverLoaded());
}
