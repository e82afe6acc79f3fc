#include "engine/resources/Animation.h"

#include "engine/resources/Sprite.h"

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
  if (m_slowdown_count == -1) return result;
  m_slowdown_count++;
  if (m_slowdown_count >= m_p_sprite->getSlowdown()) {
    m_slowdown_count = 0;
    m_index++;
    if (m_index >= m_p_sprite->getFrameCount()) m_index = 0;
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

}  // namespace qx
