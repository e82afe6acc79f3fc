/*
 * Checks a set of Object pointers that refuses null, accepts a repeated insert without moving the
 * entry and keeps insertion order through many removals. Order is read by turning the set into an
 * ObjectList and walking that.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/world/Object.h"
#include "engine/world/ObjectSet.h"
#include "tests/support/world.h"

using qx::Object;
using qx::ObjectSet;

namespace {
std::vector<Object*> contents(const ObjectSet& set) {
  std::vector<Object*> out;
  // The list needs a name because the iterator works through its address for the whole loop.
  qx::ObjectList list = set.toList();
  for (qx::ObjectListIterator li(&list); !li.isDone(); li.next()) out.push_back(li.currentObject());
  return out;
}
}  // namespace

TEST(ObjectSet, KeepsInsertionOrderAndReturnersGoToTheEnd) {
  qxtest::startWorld();
  Object a, b, c;
  ObjectSet set;
  EXPECT_EQ(set.insert(nullptr), -1);
  EXPECT_EQ(set.insert(&a), 0);
  EXPECT_EQ(set.insert(&b), 0);
  EXPECT_EQ(set.insert(&c), 0);
  EXPECT_EQ(set.insert(&a), 0);  // already there: stays where it is
  EXPECT_EQ(contents(set), (std::vector<Object*>{&a, &b, &c}));
  EXPECT_EQ(set.remove(&a), 0);
  EXPECT_EQ(set.remove(&a), -1);
  EXPECT_EQ(set.insert(&a), 0);
  EXPECT_EQ(contents(set), (std::vector<Object*>{&b, &c, &a}));
  EXPECT_EQ(set.getCount(), 3);
  set.clear();
  EXPECT_TRUE(set.isEmpty());
  EXPECT_TRUE(set.toList().isEmpty());
}

TEST(ObjectSet, ManyRemovalsKeepOrderAcrossCompaction) {
  qxtest::startWorld();
  std::vector<std::unique_ptr<Object>> objects;
  ObjectSet set;
  for (int i = 0; i < 200; i++) {
    // The set is given addresses, so each object is allocated on its own and stays put when the
    // vector grows.
    objects.push_back(std::make_unique<Object>());
    set.insert(objects.back().get());
  }
  std::vector<Object*> want;
  for (int i = 0; i < 200; i++) {
    // Indices 0, 5, ... 195 stay, which leaves 40 objects, and the other 160 are removed between
    // them.
    if (i % 5 == 0) {
      want.push_back(objects[i].get());
    } else {
      ASSERT_EQ(set.remove(objects[i].get()), 0);
    }
  }
  EXPECT_EQ(contents(set), want);
  EXPECT_EQ(set.getCount(), 40);
  qx::ObjectList list = set.toList();
  // 64 is the first doubling from 1 that holds 40 entries. A list sized for all 200 inserted
  // objects would have reached 256.
  EXPECT_EQ(list.getCapacity(), 64);
  EXPECT_TRUE(set.contains(objects[195].get()));
  EXPECT_FALSE(set.contains(objects[196].get()));
}
