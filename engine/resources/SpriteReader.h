// What the resource manager asks of a sprite file format: read one file into a new sprite. The
// manager picks the format by the file's first line and makes the reader; the formats are in
// SimpleSpriteReader.h and RobustSpriteReader.h, and what they share (the counted line reader,
// the tagged-section readers) in spriteFiles.h.
// The caller owns the reader and the sprite a read returns. A reader keeps what it has learnt of
// the file (its sizes, where its header ended) between the steps of one read only.
#pragma once

#include <istream>
#include <memory>

#include "engine/resources/Sprite.h"

namespace qx {

class SpriteReader {
 public:
  virtual ~SpriteReader() = default;

  // Reads the file from its first line: the sprite it holds, or null after logging why. The
  // messages quote the sprite line counter (spriteFiles.h), which the caller sets to 0 first.
  virtual std::unique_ptr<Sprite> read(std::istream& file) = 0;
};

}  // namespace qx
