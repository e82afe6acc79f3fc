// An ordered set of object pointers with constant-time insertion and removal, for the scene
// graph's large sets. Keeps insertion order like an ObjectList (an object that leaves and comes
// back is at the end), holds each object at most once, and hands its contents out as an
// ObjectList. Removal leaves a hole that later compaction closes.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/world/ObjectList.h"

namespace qx {

class Object;

class ObjectSet {
 public:
  // 0 when added (or already present), -1 for a null pointer or when out of memory.
  int insert(Object* p_o);
  // 0 when removed, -1 when absent.
  int remove(Object* p_o);
  bool contains(const Object* p_o) const { return m_index.count(p_o) != 0; }
  int getCount() const { return static_cast<int>(m_index.size()); }
  bool isEmpty() const { return m_index.empty(); }
  void clear();

  // The objects in order, as a new list.
  ObjectList toList() const;

 private:
  void compact();

  std::vector<Object*> m_slots;                    // in order; null where an object was removed
  std::unordered_map<const Object*, int> m_index;  // object -> its slot
};

}  // namespace qx
