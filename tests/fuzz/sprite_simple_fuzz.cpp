// Sprite files in the terse format (five header lines of bare values, then the rows), loaded
// the way a game loads them (tests/fuzz/sprite_input.h).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/sprite_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return loadSpriteInput(data, size);
}
