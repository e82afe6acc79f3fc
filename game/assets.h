// The game's asset manifest: every sprite, music piece and sound Halvorn uses, loaded under
// the labels the rest of the game looks them up by.
#pragma once

// Loads the sprites, then the music, then the sounds. A file that cannot be loaded is
// reported in the log and otherwise left out.
void loadResources();
