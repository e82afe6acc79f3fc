// The game's asset manifest: every sprite, music piece and sound Halvorn uses, loaded under
// the labels the rest of the game looks them up by.
#pragma once

#include <string>
#include <vector>

// Loads the sprites, then the music, then the sounds. A file that cannot be loaded is
// reported in the log and otherwise left out.
void loadResources();

// The manifest's files, sprites first, as loadResources() reads them: what a replay's hash of
// the game's assets covers.
std::vector<std::string> assetFiles();
