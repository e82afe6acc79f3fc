/*
 * Pins the exact arithmetic, comparison and text forms of the vector and box values, then the
 * geometry functions built on them. The value tests need no running world; the last test starts
 * one because the objects it makes join the world as they are constructed. It also feeds boxes
 * from getWorldBox into boxIntersectsBox, so the two are checked together.
 */
#include <gtest/gtest.h>

#include "tests/support/world.h"

#include <cmath>

#include "engine/world/Box.h"
#include "engine/world/Object.h"
#include "engine/world/Vector.h"
#include "engine/world/geometry.h"

using qx::Box;
using qx::Vector;

TEST(Vector, ArithmeticAndNormalizing) {
  Vector v(3, 4);
  EXPECT_FLOAT_EQ(v.getMagnitude(), 5);
  v.normalize();
  EXPECT_FLOAT_EQ(v.getX(), 0.6f);
  EXPECT_FLOAT_EQ(v.getY(), 0.8f);

  Vector zero;
  // Dividing by a magnitude of 0 would give NaN, so a zero vector has to come through unchanged.
  zero.normalize();
  EXPECT_TRUE(zero.isZero());

  Vector s(1.5f, -2);
  s.scale(2);
  EXPECT_EQ(s, Vector(3, -4));
  EXPECT_EQ(Vector(1, 2) + Vector(3, 4), Vector(4, 6));
  EXPECT_EQ(Vector(1, 2) - Vector(3, 5), Vector(-2, -3));
  Vector sum(1, 1);
  sum += Vector(0.5f, -1);
  EXPECT_EQ(sum, Vector(1.5f, 0));
  sum.setXY(7, 8);
  EXPECT_EQ(sum.getX(), 7);
  EXPECT_EQ(sum.getY(), 8);
}

TEST(Vector, ExactEqualityIncludingSignedZeroAndNaN) {
  EXPECT_EQ(Vector(0, -0.0f), Vector(0, 0));
  EXPECT_TRUE(Vector(0, -0.0f).isZero());
  // Passes however the float sum rounds: if it equals 0.3f the second half is false, and if it
  // differs, == must report the difference rather than allow a tolerance.
  EXPECT_FALSE(Vector(0.1f + 0.2f, 0) == Vector(0.3f, 0) && 0.1f + 0.2f != 0.3f);
  Vector nan(std::nanf(""), 0);
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
}

TEST(Vector, Texts) {
  EXPECT_EQ(Vector(1.5f, -2).toString(), "(1.5,-2)");
  EXPECT_EQ(Vector(3, 0.5f).toString(), "(3,0.5)");
  EXPECT_EQ(Box(Vector(0, 0), 10, 20).toString(), "(0,0) h: 10 v: 20");
  EXPECT_EQ(Box(Vector(1, 2), 3, 4).toString(), "(1,2) h: 3 v: 4");
}

TEST(Box, EqualityAndDefaults) {
  Box b;
  EXPECT_EQ(b, Box(Vector(0, 0), 0, 0));
  EXPECT_FALSE(b == Box(Vector(0, 0), 0, 1));
  b.setCorner(Vector(2, 3));
  b.setHorizontal(4);
  b.setVertical(5);
  EXPECT_EQ(b, Box(Vector(2, 3), 4, 5));
}

TEST(Box, IntersectionTable) {
  struct Case {
    Box a, b;
    bool intersects;
  };
  // Edges count as part of a box. In the second row one box ends at 0.99 and the other starts at
  // 1, so they miss. In the cross neither box holds a corner of the other, so testing corners
  // alone would fail.
  const Case cases[] = {
      {Box(Vector(0, 0), 1, 1), Box(Vector(1, 1), 1, 1), true},  // corners touch
      {Box(Vector(0, 0), 0.99f, 0.99f), Box(Vector(1, 0), 0.99f, 0.99f), false},
      {Box(Vector(0, 0), 1, 1), Box(Vector(1, 0.5f), 1, 1), true},  // edges touch
      {Box(Vector(0, 0), 10, 10), Box(Vector(2, 2), 1, 1), true},   // b inside a
      {Box(Vector(2, 2), 1, 1), Box(Vector(0, 0), 10, 10), true},   // a inside b
      {Box(Vector(0, 0), 10, 1), Box(Vector(4, -5), 1, 10), true},  // a cross
      {Box(Vector(0, 0), 1, 1), Box(Vector(0, 2), 1, 1), false},    // apart vertically
      {Box(Vector(0, 0), 0, 0), Box(Vector(0, 0), 0, 0), true},     // two points
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qx::boxIntersectsBox(c.a, c.b), c.intersects)
        << c.a.toString() << " / " << c.b.toString();
    EXPECT_EQ(qx::boxIntersectsBox(c.b, c.a), c.intersects)
        << c.b.toString() << " / " << c.a.toString();
  }
}

TEST(Box, ContainsPositionEdgesIncluded) {
  Box b(Vector(0, 0), 2, 2);
  EXPECT_TRUE(qx::boxContainsPosition(b, Vector(2, 2)));
  EXPECT_TRUE(qx::boxContainsPosition(b, Vector(0, 0)));
  EXPECT_TRUE(qx::boxContainsPosition(b, Vector(1, 1)));
  EXPECT_FALSE(qx::boxContainsPosition(b, Vector(2.01f, 1)));
  EXPECT_FALSE(qx::boxContainsPosition(b, Vector(1, -0.01f)));
}

TEST(Geometry, DistanceAndWorldBoxes) {
  qxtest::startWorld();
  EXPECT_FLOAT_EQ(qx::distance(Vector(1, 1), Vector(4, 5)), 5);
  EXPECT_FLOAT_EQ(qx::distance(Vector(4, 5), Vector(1, 1)), 5);

  qx::Object o;
  o.setPosition(Vector(10, 5));
  Box world = qx::getWorldBox(&o);
  EXPECT_EQ(world, Box(Vector(9.5f, 4.5f), 0.99f, 0.99f));
  // The given position replaces the object's own, which leaves the default box, its corner at -0.5
  // on both axes.
  EXPECT_EQ(qx::getWorldBox(&o, Vector(0, 0)), Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f));

  qx::Object neighbour;
  neighbour.setPosition(Vector(11, 5));
  // The first box ends at 9.5 + 0.99 = 10.49 and the neighbour's starts at 10.5, so objects one
  // unit apart do not touch.
  EXPECT_FALSE(qx::boxIntersectsBox(world, qx::getWorldBox(&neighbour)));
  neighbour.setPosition(Vector(10.4f, 5.2f));
  EXPECT_TRUE(qx::boxIntersectsBox(world, qx::getWorldBox(&neighbour)));
}
