// Starts the world as the game manager does, so that objects made by a test are in it.
#pragma once

namespace qxtest {

// Starts the world manager with boundary and view at (0, 0) of the given size in cells.
void startWorld(float width = 80, float height = 24);

}  // namespace qxtest
