/*
 * Loads a test's configuration, starts the display with it, and only then asks for the grid size
 * that becomes the world's boundary and view.
 */
#include "tests/support/display.h"

#include "engine/core/Config.h"
#include "engine/display/DisplayManager.h"
#include "engine/world/WorldManager.h"
#include "tests/support/glDriver.h"

namespace qxtest {

int startDisplay(const std::string& config) {
  // Before the window loads the driver (see glDriver.h); a headless display loads none.
  if (config.find("headless:true") == std::string::npos) keepGlDriverLoaded();
  qx::Config::getInstance().loadConfig(std::string("font_file:") + QX_FONT_FILE + "," + config);
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  // Kept for the caller: the world is started whatever this says, so a test must check the result
  // itself.
  int result = display.startUp();
  qx::WorldManager& world = qx::WorldManager::getInstance();
  world.startUp();
  qx::Box screen(qx::Vector(0, 0), static_cast<float>(display.getHorizontalChars()),
                 static_cast<float>(display.getVerticalChars()));
  world.setBoundary(screen);
  world.setView(screen);
  return result;
}

}  // namespace qxtest
