#include "engine/world/Object.h"

namespace qx {

int Object::s_next_id = 1;

Object::Object()
    : m_id(s_next_id++),
      m_type("(Undefined)"),
      m_is_active(true),
      m_box(Vector(-0.5f, -0.5f), 0.99f, 0.99f),
      m_position(1, 1),
      m_solidness(HARD) {}

Object::~Object() = default;

int Object::eventHandler(const Event*) {
  return 0;
}

void Object::setType(std::string type) {
  m_type = std::move(type);
}

int Object::setActive(bool active) {
  m_is_active = active;
  return 0;
}

int Object::setPosition(Vector position) {
  m_position = position;
  return 0;
}

void Object::setBox(Box box) {
  m_box = box;
}

}  // namespace qx
