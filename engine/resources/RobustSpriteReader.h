// Reads the robust sprite format: a header of named keys, a body of frames each closed by "end",
// and a footer with a version, each section between its own tags. A read goes header, frames,
// footer; the header's values and the line it ended on are kept in the reader for the later
// steps, and the sprite it makes is handed to the caller.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "engine/resources/SpriteReader.h"
#include "engine/resources/spriteFiles.h"

namespace qx {

class RobustSpriteReader : public SpriteReader {
 public:
  std::unique_ptr<Sprite> read(std::istream& file) override;

 private:
  // The steps, in file order: each reads its section, or logs why not and fails.
  bool readHeader(std::istream& file);
  std::unique_ptr<Sprite> readFrames(std::istream& file) const;
  bool readFooter(std::istream& file) const;

  // The keys a header may leave out, each noted and given its default when missing.
  void readOptionalKeys(SectionLines& header);
  void logHeader() const;
  // A sprite of the header's sizes and colour, still without frames; null after logging.
  std::unique_ptr<Sprite> newSprite() const;
  // Takes the declared frames from the front of the body into the sprite.
  bool takeFrames(SectionLines& body, Sprite& sprite) const;

  int m_frames = 0;
  int m_width = 0;
  int m_height = 0;
  int m_slowdown = 0;
  std::string m_color_word;
  char m_transparency = 0;  // 0 for none
  int m_header_end = 0;     // the line of the header's closing tag
};

}  // namespace qx
