// What a watcher of a served game shows: the game's types that are sent to watchers, each with
// the object that draws it on the watcher's side. Registered the same way on both sides.
#pragma once

// Registers every type of Halvorn that a watcher sees with the world mirror.
void registerMirroredTypes();
