// Sprite files in the tagged format (header keys, frames closed by "end", a footer), loaded
// the way a game loads them (tests/fuzz/sprite_input.h).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/sprite_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return loadSpriteInput(data, size);
}
