/*
 * Stores the type name, which stays undefined until setType() replaces it.
 */
#include "engine/events/Event.h"

namespace qx {

Event::Event() : m_type(UNDEFINED_EVENT) {}
Event::~Event() = default;

void Event::setType(std::string type) {
  m_type = std::move(type);
}
std::string Event::getType() const {
  return m_type;
}

}  // namespace qx
