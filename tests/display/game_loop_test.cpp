// The game manager with a real window: start-up opens it, each frame the world's objects draw
// into it, and shutting down closes it.
#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>

#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventStep.h"
#include "engine/events/InputManager.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReferenceCharacters.h"
#include "tests/support/glDriver.h"

namespace {

// Draws a yellow 'Q' at its position and ends the game after three frames.
class Marker : public qx::Object {
 public:
  // Without the registration the step events would not reach eventHandler(), which is what ends
  // the run.
  Marker() {
    setPosition(qx::Vector(4, 2));
    registerInterest(qx::STEP_EVENT);
  }
  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() != qx::STEP_EVENT) return 0;
    // Nothing else in the test ends the game, so game.run() returns only because this step count
    // is reached.
    if (static_cast<const qx::EventStep*>(p_e)->getStepCount() == 2)
      qx::GameManager::getInstance().setGameOver();
    return 1;
  }
  int draw() override {
    return qx::DisplayManager::getInstance().drawCharacter(getPosition(), 'Q', qx::YELLOW);
  }
};

}  // namespace

TEST(GameLoop, OpensTheWindowDrawsTheWorldAndClosesIt) {
  qxtest::TempDir dir;
  // Set before startUp() so that the window opens with these sizes: 640 / 40 and 480 / 20 give
  // cells of 16 x 24 pixels. setenv() copies the string, so the temporary path need not outlive
  // the call.
  setenv("QUORVEX_CONFIG",
         dir.write("qx-config.txt",
                   std::string("font_file:") + QX_FONT_FILE +
                       ",\nwindow_horizontal_pixels:640,\nwindow_vertical_pixels:480,\n"
                       "window_horizontal_chars:40,\nwindow_vertical_chars:20,\nframe_time:10,\n")
             .c_str(),
         1);
  qxtest::LogCapture capture(false);
  qx::LogManager::getInstance().setLogLevel(1);
  qxtest::keepGlDriverLoaded();  // before the window loads it (see glDriver.h)
  qx::GameManager& game = qx::GameManager::getInstance();
  ASSERT_EQ(game.startUp(), 0);
  EXPECT_TRUE(capture.has("Display manager started."));
  EXPECT_TRUE(capture.has("Input manager started."));
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  ASSERT_NE(display.getWindow(), nullptr);
  EXPECT_EQ(qx::WorldManager::getInstance().getBoundary(), qx::Box(qx::Vector(0, 0), 40, 20));

  // The test keeps no pointer: from here on the marker is reached only through the engine.
  new Marker;
  game.run();
  sf::Image picture = qxtest::captureWindow(*display.drawDirectly());  // the last frame, not yet shown
  int yellow = 0;
  // Cell (4, 2) begins at pixel (4 * 16, 2 * 24) = (64, 48). The square from 48 to 95 holds that
  // cell with a margin of one column on either side and one row below. Only pure yellow counts, so
  // blended glyph edges add nothing.
  for (unsigned y = 48; y < 96; y++) {
    for (unsigned x = 48; x < 96; x++) yellow += picture.getPixel(x, y) == sf::Color::Yellow;
  }
  EXPECT_GT(yellow, 10);

  game.shutDown();
  EXPECT_EQ(display.getWindow(), nullptr);
  EXPECT_FALSE(qx::InputManager::getInstance().isStarted());
  std::vector<std::string> lines = capture.lines();
  std::vector<std::string> stops;
  // The other log lines are dropped and the order kept, so the comparison below fails on a
  // missing, extra or misplaced stop. The display has to come last, right after the input manager.
  for (const std::string& line : lines) {
    if (line.find(" manager stopped") != std::string::npos) stops.push_back(line);
  }
  EXPECT_EQ(stops, (std::vector<std::string>{"Path manager stopped", "World manager stopped",
                                             "Resource manager stopped", "Network manager stopped",
                                             "Input manager stopped", "Display manager stopped"}));
  // The environment belongs to the whole process, so later tests would otherwise still see this
  // test's path.
  unsetenv("QUORVEX_CONFIG");
}
