#include "engine/resources/Sprite.h"

#include <new>
#include <stdexcept>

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
  bool reserved = false;
  if (max_frames >= 0) {
    try {
      m_frames.resize(static_cast<size_t>(max_frames));
      reserved = true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }
  if (!reserved) {
    LogManager::getInstance().writeLog("Sprite::Sprite(): Error! Unable to allocate %d frames.",
                                       max_frames);
    return;
  }
  m_max_frame_count = max_frames;
}

int Sprite::addFrame(Frame frame) {
  if (m_frame_count == m_max_frame_count) return -1;
  m_frames[m_frame_count++] = std::move(frame);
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
