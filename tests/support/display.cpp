#include "tests/support/display.h"

#include "engine/core/Config.h"
#include "engine/display/DisplayManager.h"
#include "engine/world/WorldManager.h"
#include "tests/support/glDriver.h"

namespace {
// Before any window loads the driver (see glDriver.h).
__attribute__((constructor)) void keepDriver() {
  qxtest::keepGlDriverLoaded();
}
}  // namespace

namespace qxtest {

int startDisplay(const std::string& config) {
  qx::Config::getInstance().loadConfig(std::string("font_file:") + QX_FONT_FILE + "," + config);
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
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
