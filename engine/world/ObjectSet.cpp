/*
 * Slots give the order and a hash map gives each object's slot; the map alone decides membership
 * and the count. Every stored object has one slot and one map entry, while a hole has no entry.
 */
#include "engine/world/ObjectSet.h"

#include <cstdlib>
#include <new>

namespace qx {

int ObjectSet::insert(Object* p_o) {
  if (!p_o) return -1;
  if (contains(p_o)) return 0;
  try {
    m_slots.push_back(p_o);
    m_index.emplace(p_o, static_cast<int>(m_slots.size()) - 1);
  } catch (const std::bad_alloc&) {
    // If push_back succeeds and emplace then fails, the last slot has no map entry and is taken
    // off again.
    if (!m_slots.empty() && m_slots.back() == p_o && !contains(p_o)) m_slots.pop_back();
    return -1;
  }
  return 0;
}

int ObjectSet::remove(Object* p_o) {
  auto found = m_index.find(p_o);
  if (found == m_index.end()) return -1;
  m_slots[found->second] = nullptr;
  m_index.erase(found);
  // Close the holes once they outnumber the objects, so walking stays proportional to size.
  size_t holes = m_slots.size() - m_index.size();
  // With 37 slots, 19 objects and 18 holes stay as they are; 18 objects and 19 holes are
  // compacted.
  if (holes > 16 && holes > m_index.size()) compact();
  return 0;
}

void ObjectSet::clear() {
  m_slots.clear();
  m_index.clear();
}

void ObjectSet::compact() {
  size_t kept = 0;
  for (Object* p_o : m_slots) {
    if (!p_o) continue;
    // The write position never passes the slot being read, so no unread pointer is overwritten.
    m_index[p_o] = static_cast<int>(kept);
    m_slots[kept++] = p_o;
  }
  m_slots.resize(kept);
}

ObjectList ObjectSet::toList() const {
  ObjectList list;
  int count = getCount();
  int capacity = 1;
  while (capacity < count) capacity *= 2;
  if (capacity > list.m_capacity) {
    auto p_grown = static_cast<Object**>(std::realloc(list.m_p_list, sizeof(Object*) * capacity));
    if (!p_grown) return list;
    list.m_p_list = p_grown;
    list.m_capacity = capacity;
  }
  for (Object* p_o : m_slots) {
    if (p_o) list.m_p_list[list.m_count++] = p_o;
  }
  return list;
}

}  // namespace qx
