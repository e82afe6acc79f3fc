// What the game asks of the world as a whole.
#pragma once

#include <string>

#include "engine/world/Object.h"
#include "engine/world/Vector.h"

// Whether the world is running. Objects destroyed while the world shuts down must not create
// others (an explosion, the next screen): those could no longer enter the world and would
// never be deleted.
bool worldRunning();

// The world's boundary box, as the game's layouts read it.
float worldWidth();
float worldHeight();

// The first active object of the type (one of game/typeNames.h), or null.
qx::Object* firstOfType(const std::string& type);

// The centre cell of the window, (H / 2, V / 2) in whole cells, where the screens stand.
qx::Vector screenCentre();
