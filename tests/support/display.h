// Starts the display on a real window (or headless) with a configuration of a test's own.
#pragma once

#include <string>

namespace qxtest {

// Loads `config` (key:value entries) with the test font and starts the display manager, then
// the world sized to its cells. Returns the display's start-up result.
int startDisplay(const std::string& config = "");

}  // namespace qxtest
