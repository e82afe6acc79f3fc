// The game counts time in steps, one per frame of the game loop, and shows it in seconds of
// 33 steps: a level lasts 55 seconds.
#pragma once

const int STEPS_PER_SECOND = 33;
const int LEVEL_SECONDS = 55;
const int LEVEL_STEPS = LEVEL_SECONDS * STEPS_PER_SECOND;
