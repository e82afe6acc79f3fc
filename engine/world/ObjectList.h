// A growable array of object pointers: the currency of the world. A list never owns the
// objects it points to; copies are new arrays of the same pointers.
#pragma once

namespace qx {

class Object;
class ObjectListIterator;
class ObjectSet;

class ObjectList {
 public:
  ObjectList();
  ObjectList(const ObjectList& other);
  ObjectList& operator=(const ObjectList& other);
  ~ObjectList();

  // Appends an object (duplicates allowed). -1 for a null pointer or when the list cannot grow.
  int insert(Object* p_o);

  // Removes the first occurrence, keeping the order of the rest. -1 when absent.
  int remove(Object* p_o);

  // Empties the list; the allocated slots stay.
  void clear();

  int getCount() const { return m_count; }
  int getCapacity() const { return m_capacity; }
  bool isEmpty() const { return m_count == 0; }

  // The object at `index`; logs and throws std::out_of_range outside [0, count - 1].
  Object* operator[](int index) const;

  // This list followed by every object of `other`.
  ObjectList operator+(const ObjectList& other) const;

 private:
  friend class ObjectListIterator;
  friend class ObjectSet;
  bool grow();
  void copyFrom(const ObjectList& other);

  int m_count;
  int m_capacity;
  Object** m_p_list;
};

// Walks a list from first to last. Reads the list's count at every step, so a list that
// shrinks during the walk ends it early instead of reading past the end.
class ObjectListIterator {
 public:
  explicit ObjectListIterator(const ObjectList* p_list);

  void first() { m_index = 0; }
  void next();
  bool isDone() const { return m_index >= m_p_list->m_count; }
  Object* currentObject() const;

 private:
  int m_index;
  const ObjectList* m_p_list;
};

}  // namespace qx
