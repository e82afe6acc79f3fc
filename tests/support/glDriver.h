// The software OpenGL driver that a real window loads: kept loaded for the whole process, since
// it is otherwise unloaded at exit before the leak check, which then finds the blocks the driver
// still held and reports them as lost. Kept loaded, they stay reachable. A test keeps it loaded
// before its first window (startDisplay and the game harness do so): a test process that opens
// none neither loads the driver nor has the leak check walk its memory, a third of a second each.
#pragma once

#include <string>

namespace qxtest {

// Where the driver is on this machine: the first swrast_dri.so in the folders that
// LIBGL_DRIVERS_PATH names, else in the "dri" folder beside the loaded OpenGL library; empty
// when there is none.
std::string softwareGlDriver();

// Loads the driver for good; false when it was not found or would not load.
bool keepGlDriverLoaded();

}  // namespace qxtest
