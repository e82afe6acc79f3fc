/*
 * Checks a growable list of Object pointers through its public calls: growth, refusal and removal,
 * indexing, copying and iteration. Each test calls startWorld before it makes an Object, then
 * fills lists with the addresses of local objects. Order is mostly compared through contents,
 * which walks the list with an ObjectListIterator, so a broken iterator would also fail the
 * removal and copy tests.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/world/Object.h"
#include "engine/world/ObjectList.h"
#include "tests/support/LogCapture.h"
#include "tests/support/world.h"

using qx::Object;
using qx::ObjectList;
using qx::ObjectListIterator;

namespace {
std::vector<Object*> contents(const ObjectList& list) {
  std::vector<Object*> out;
  for (ObjectListIterator li(&list); !li.isDone(); li.next()) out.push_back(li.currentObject());
  return out;
}
}  // namespace

TEST(ObjectList, GrowsByDoublingAndClearKeepsCapacity) {
  qxtest::startWorld();
  // Capacity is read after each insert: the first fits in 1, the second doubles it to 2, the third
  // to 4, the fourth fits and the fifth doubles it to 8.
  Object o[5];
  ObjectList list;
  EXPECT_EQ(list.getCapacity(), 1);
  EXPECT_TRUE(list.isEmpty());
  std::vector<int> capacities;
  for (Object& each : o) {
    EXPECT_EQ(list.insert(&each), 0);
    capacities.push_back(list.getCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8}));
  EXPECT_EQ(list.getCount(), 5);
  list.clear();
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_EQ(list.getCapacity(), 8);
}

TEST(ObjectList, RefusesNullAndRemovesFirstOccurrenceOnly) {
  qxtest::startWorld();
  Object a, b, c;
  ObjectList list;
  EXPECT_EQ(list.remove(&a), -1);  // empty
  EXPECT_EQ(list.insert(nullptr), -1);
  EXPECT_EQ(list.getCount(), 0);
  list.insert(&a);
  list.insert(&b);
  list.insert(&a);
  list.insert(&c);
  EXPECT_EQ(list.remove(&a), 0);
  // From a, b, a, c only the leading a goes. The rest move left by one place, so order is kept and
  // the second a survives.
  EXPECT_EQ(contents(list), (std::vector<Object*>{&b, &a, &c}));
  Object absent;
  EXPECT_EQ(list.remove(&absent), -1);
  EXPECT_EQ(list.getCount(), 3);
}

TEST(ObjectList, IndexOutOfRangeLogsAndThrows) {
  qxtest::startWorld();
  qxtest::LogCapture capture;
  Object a, b;
  ObjectList list;
  list.insert(&a);
  list.insert(&b);
  EXPECT_EQ(list[1], &b);
  // The list holds two entries, so 2 is the first index past the end and -1 the first before the
  // start.
  for (int bad : {2, -1}) {
    try {
      (void)list[bad];
      ADD_FAILURE() << "no exception for index " << bad;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "ObjectList::operator[](): Invalid index!");
    }
  }
  ObjectList empty;
  EXPECT_THROW((void)empty[0], std::out_of_range);
  // The upper bound in the message is the count minus one, hence the odd-looking [0, -1] for the
  // empty list.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "ObjectList::operator[](): Error! Index 2 out of range [0, 1]",
                                 "ObjectList::operator[](): Error! Index -1 out of range [0, 1]",
                                 "ObjectList::operator[](): Error! Index 0 out of range [0, -1]",
                             }));
}

TEST(ObjectList, CopiesAndSumsAreIndependentArrays) {
  qxtest::startWorld();
  Object a, b, c;
  ObjectList first;
  first.insert(&a);
  first.insert(&b);
  ObjectList second;
  second.insert(&b);
  second.insert(&c);

  ObjectList sum = first + second;
  EXPECT_EQ(contents(sum), (std::vector<Object*>{&a, &b, &b, &c}));
  EXPECT_EQ(first.getCount(), 2);

  ObjectList copy(first);
  // If the copy shared its array with first, this removal would shift the entries that first
  // reads.
  copy.remove(&a);
  EXPECT_EQ(contents(first), (std::vector<Object*>{&a, &b}));
  EXPECT_EQ(copy.getCapacity(), first.getCapacity());

  copy = second;
  EXPECT_EQ(contents(copy), (std::vector<Object*>{&b, &c}));
  ObjectList& same = copy;
  // Source and destination are the same object here. An assignment that released its array before
  // copying would lose the entries.
  copy = same;
  EXPECT_EQ(contents(copy), (std::vector<Object*>{&b, &c}));
}

TEST(ObjectList, IteratorOverEmptyAndShrinkingLists) {
  qxtest::startWorld();
  ObjectList empty;
  ObjectListIterator done(&empty);
  EXPECT_TRUE(done.isDone());
  EXPECT_EQ(done.currentObject(), nullptr);
  done.next();
  EXPECT_TRUE(done.isDone());

  Object a, b, c;
  ObjectList list;
  list.insert(&a);
  list.insert(&b);
  list.insert(&c);
  std::vector<Object*> seen;
  for (ObjectListIterator li(&list); !li.isDone(); li.next()) {
    seen.push_back(li.currentObject());
    if (li.currentObject() == &a) list.remove(&a);  // b slides into a's slot and is skipped
  }
  // After the removal the index still advances to 1, where c now stands, and the new count of 2
  // ends the loop after it.
  EXPECT_EQ(seen, (std::vector<Object*>{&a, &c}));

  ObjectListIterator li(&list);
  li.next();
  li.next();
  li.next();  // never past the count
  EXPECT_TRUE(li.isDone());
  li.first();
  EXPECT_EQ(li.currentObject(), &b);
}
