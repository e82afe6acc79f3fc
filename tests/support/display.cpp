#include "tests/support/display.h"

#include <dlfcn.h>

#include "engine/core/Config.h"
#include "engine/display/DisplayManager.h"
#include "engine/world/WorldManager.h"

namespace {
// The software OpenGL driver is unloaded at exit, before the leak check, which then finds the
// blocks the driver still held and reports them as lost. Kept loaded, they stay reachable.
__attribute__((constructor)) void keepGlDriverLoaded() {
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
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
