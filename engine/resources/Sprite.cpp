#include "engine/resources/Sprite.h"

#include <new>

#include "engine/core/LogManager.h"

namespace qx {

Sprite::Sprite(int max_frames)
    : m_width(0),
      m_height(0),
      m_max_frame_count(0),
      m_frame_count(0),
      m_color(WHITE),
      m_slowdown(1),
      m_transparency(0),
      m_label("[Undefined]") {
  // The count is only a limit: storage is taken frame by frame in addFrame, so a count read
  // from a file costs nothing until the file has delivered the frames.
  if (max_frames < 0) {
    LogManager::getInstance().writeLog("Sprite::Sprite(): Error! Unable to allocate %d frames.",
                                       max_frames);
    return;
  }
  m_max_frame_count = max_frames;
}

int Sprite::addFrame(Frame frame) {
  if (m_frame_count == m_max_frame_count) return -1;
  try {
    m_frames.push_back(std::move(frame));
  } catch (const std::bad_alloc&) {
    return -1;  // no room for one more frame: refused like a full sprite
  }
  m_frame_count++;
  return 0;
}

Frame Sprite::getFrame(int index) const {
  if (index < 0 || index >= m_frame_count) return Frame();
  return m_frames[index];
}

int Sprite::draw(int index, Vector position, char transparency) const {
  return getFrame(index).draw(position, m_color, transparency);
}

}  // namespace qx
