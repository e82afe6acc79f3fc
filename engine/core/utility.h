// Free helpers shared across the engine: the log's time string, the key:value lookup behind
// the configuration file, number-to-text conversions, a stream check, a range test and the
// texts of key codes and solidness values.
#pragma once

#include <ios>
#include <string>

#include "engine/events/EventKeyboard.h"
#include "engine/world/Solidness.h"

namespace qx {

// Local time as "hh:mm:ss", or "(time error)". The text lives in a buffer owned by the
// function and stays valid until the next call.
const char* getTimeString();

// The value stored under `key` in a comma-separated list of "key:value" entries, or "".
// White space is removed first; a key given twice yields its first value. The parsed entries
// are kept, so an empty `text` searches the list of the previous call again.
std::string match(std::string text, std::string key);

std::string toString(int i);
// Six significant digits, no trailing zeros, as an output stream writes a float by default.
std::string toString(float f);

// 32 characters of "0" and "1", most significant bit first.
std::string bitsToString(unsigned int bits);

// 0 when the stream is good; else logs (naming `where`) and returns -1.
int checkStream(const char* where, const std::ios& stream);

// min <= value <= max.
bool valueInRange(float value, float min, float max);

// The one-character text of a key code, or "".
std::string keyToString(Keyboard::Key key);

// "hard", "soft", "spectral", or "undefined".
std::string solidnessToString(Solidness solidness);

// A pseudo-random number from 0 to 32767 from the standard library's generator (seeded by the
// game manager from random_seed), the same range on every platform.
int randomNumber();
// Starts the random numbers again from `seed`: the same seed gives the same numbers.
void seedRandom(unsigned seed);

}  // namespace qx
