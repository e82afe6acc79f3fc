// Reads the simple sprite format: five lines of bare values (frames, width, height, slowdown,
// colour) and then every frame's rows, with nothing between frames and nothing after the last
// row. A read goes header, frames, footer; the header's values are kept in the reader for the
// later steps, and the sprite it makes is handed to the caller.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "engine/resources/SpriteReader.h"

namespace qx {

class SimpleSpriteReader : public SpriteReader {
 public:
  std::unique_ptr<Sprite> read(std::istream& file) override;

 private:
  // The steps, in file order: each reads its part, or logs why not and returns false.
  bool readHeader(std::istream& file);
  bool readFrames(std::istream& file, Sprite& sprite) const;
  bool readFooter(std::istream& file) const;

  bool readFrameCount(std::istream& file);
  bool readColor(std::istream& file);
  // Appends row `row` of frame `frame` (both from 0) to `rows`.
  bool readRow(std::istream& file, int frame, int row, std::string& rows) const;
  // A sprite of the header's sizes, still without frames; null after logging.
  std::unique_ptr<Sprite> newSprite() const;

  int m_frames = 0;
  int m_width = 0;
  int m_height = 0;
  int m_slowdown = 0;
  Color m_color = WHITE;
};

}  // namespace qx
