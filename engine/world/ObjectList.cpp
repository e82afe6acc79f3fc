/*
 * Keeps the pointers in one malloc'd block, so copying and closing gaps are plain byte moves.
 * Slots below m_count are live, those from there up to m_capacity spare. insert() doubles the
 * block when the two meet, while remove() and clear() only lower the count.
 */
#include "engine/world/ObjectList.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine/core/LogManager.h"

namespace qx {

ObjectList::ObjectList() : m_count(0), m_capacity(1) {
  m_p_list = static_cast<Object**>(std::malloc(sizeof(Object*)));
  if (!m_p_list) m_capacity = 0;
}

// Starts from a valid empty state because copyFrom() returns without touching the members when the
// source has no slots or malloc fails.
ObjectList::ObjectList(const ObjectList& other) : m_count(0), m_capacity(0), m_p_list(nullptr) {
  copyFrom(other);
}

ObjectList& ObjectList::operator=(const ObjectList& other) {
  // Freeing the block first would destroy the very pointers to be copied.
  if (this == &other) return *this;
  std::free(m_p_list);
  m_p_list = nullptr;
  m_count = 0;
  m_capacity = 0;
  copyFrom(other);
  return *this;
}

ObjectList::~ObjectList() {
  std::free(m_p_list);
}

void ObjectList::copyFrom(const ObjectList& other) {
  if (other.m_capacity == 0) return;
  m_p_list = static_cast<Object**>(std::malloc(sizeof(Object*) * other.m_capacity));
  if (!m_p_list) return;
  if (other.m_count > 0) std::memcpy(m_p_list, other.m_p_list, sizeof(Object*) * other.m_count);
  m_count = other.m_count;
  m_capacity = other.m_capacity;
}

// Doubles the slots; a list whose first allocation failed starts again from one slot.
bool ObjectList::grow() {
  int new_capacity = m_capacity > 0 ? m_capacity * 2 : 1;
  // The result goes to a separate pointer because a failed realloc leaves the old block allocated
  // and the list intact.
  auto p_new = static_cast<Object**>(std::realloc(m_p_list, sizeof(Object*) * new_capacity));
  if (!p_new) return false;
  m_p_list = p_new;
  m_capacity = new_capacity;
  return true;
}

int ObjectList::insert(Object* p_o) {
  if (!p_o) return -1;
  if (m_count == m_capacity && !grow()) return -1;
  m_p_list[m_count++] = p_o;
  return 0;
}

int ObjectList::remove(Object* p_o) {
  for (int i = 0; i < m_count; i++) {
    if (m_p_list[i] != p_o) continue;
    // With 5 entries and a match at 1, the 3 after it move down one slot; for the last entry
    // nothing moves.
    std::memmove(&m_p_list[i], &m_p_list[i + 1], sizeof(Object*) * (m_count - i - 1));
    m_count--;
    return 0;
  }
  return -1;
}

void ObjectList::clear() {
  m_count = 0;
}

Object* ObjectList::operator[](int index) const {
  if (index < 0 || index >= m_count) {
    LogManager::getInstance().writeLog(
        "ObjectList::operator[](): Error! Index %d out of range [0, %d]", index, m_count - 1);
    throw std::out_of_range("ObjectList::operator[](): Invalid index!");
  }
  return m_p_list[index];
}

ObjectList ObjectList::operator+(const ObjectList& other) const {
  ObjectList sum(*this);
  for (int i = 0; i < other.m_count; i++) sum.insert(other.m_p_list[i]);
  return sum;
}

ObjectListIterator::ObjectListIterator(const ObjectList* p_list) : m_index(0), m_p_list(p_list) {}

// Removing the current object mid-walk slides its successor into this index, so the following step
// passes over it.
void ObjectListIterator::next() {
  if (m_index < m_p_list->m_count) m_index++;
}

Object* ObjectListIterator::currentObject() const {
  return m_index < m_p_list->m_count ? m_p_list->m_p_list[m_index] : nullptr;
}

}  // namespace qx
