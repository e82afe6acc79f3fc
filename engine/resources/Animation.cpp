#include "engine/resources/Animation.h"

#include <cstdint>
#include <istream>
#include <ostream>

#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/core/utility.h"
#include "engine/resources/Sprite.h"
#include "engine/world/byteStream.h"

namespace qx {

Animation::Animation() : m_p_sprite(nullptr), m_index(0), m_slowdown_count(0) {}

void Animation::setSprite(Sprite* p_sprite) {
  if (p_sprite) m_name = p_sprite->getLabel();
  m_p_sprite = p_sprite;
  m_index = 0;
  m_slowdown_count = 0;
}

int Animation::draw(Vector position) {
  if (!m_p_sprite) return 0;
  int result = m_p_sprite->draw(m_index, position, m_p_sprite->getTransparency());
  // A stopped animation, or a paused game, keeps its frame.
  if (m_slowdown_count == -1 || GameManager::getInstance().isPaused()) return result;
  m_slowdown_count++;
  if (m_slowdown_count >= m_p_sprite->getSlowdown()) {
    m_slowdown_count = 0;
    // Compared before adding, so that an index set from outside near the int's top wraps to 0
    // rather than overflowing.
    m_index = m_index >= m_p_sprite->getFrameCount() - 1 ? 0 : m_index + 1;
  }
  return result;
}

Box Animation::getBox() const {
  if (!m_p_sprite) return Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f);
  float width = static_cast<float>(m_p_sprite->getWidth());
  float height = static_cast<float>(m_p_sprite->getHeight());
  return Box(Vector(-width / 2, -height / 2), width, height);
}

std::string Animation::toString() const {
  return "sprite " + m_name + ", frame_idx " + std::to_string(m_index);
}

int Animation::serialize(std::ostream& stream) const {
  bytes::putString(stream, m_name);
  bytes::put<std::int32_t>(stream, m_index);
  bytes::put<std::int32_t>(stream, m_slowdown_count);
  return checkStream("Animation::serialize()", stream);
}

// The animation changes only when all of it came: a name cut short leaves the stream at its
// end and the index and slowdown count unread.
int Animation::deserialize(std::istream& stream) {
  std::uint64_t length = 0;
  std::string name;
  bytes::Text got = bytes::Text::CUT;
  if (bytes::getLength(stream, length)) got = bytes::getText(stream, length, name);
  if (got == bytes::Text::NO_ROOM) {
    LogManager::getInstance().writeLog(
        "Animation::deserialize(): Error! Cannot allocate %llu bytes.",
        static_cast<unsigned long long>(length));
    return -1;
  }
  std::int32_t index = 0;
  std::int32_t slowdown_count = 0;
  if (got == bytes::Text::READ && bytes::get(stream, index) && bytes::get(stream, slowdown_count)) {
    m_name = std::move(name);
    m_index = index;
    m_slowdown_count = slowdown_count;
  }
  return checkStream("Animation::deserialize()", stream);
}

}  // namespace qx
