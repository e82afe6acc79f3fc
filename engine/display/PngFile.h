// Pictures written as PNG files quickly: a recorded game saves many frames while it plays, and
// a general-purpose encoder that squeezes hard takes longer per frame than the frame itself.
// Pixels are stored as they are (no row filter) and compressed at zlib's fastest level, which
// still shrinks a picture of a few colours on black to a few percent of its size.
#pragma once

#include <cstdint>
#include <string>

namespace qx {

// Writes `width` x `height` pixels, four bytes each (red, green, blue, alpha), row after row, to
// `path` as an RGBA PNG file. False when the file cannot be written or the size is empty.
bool writePngFile(const std::string& path, const std::uint8_t* p_rgba, unsigned width,
                  unsigned height);

}  // namespace qx
