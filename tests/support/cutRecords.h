// Records cut at every byte. A record is described as its attributes in the record's order;
// where each one's bytes end is measured by writing it alone. Every cut is read into a fresh
// receiver, which must fail with its reader's end-of-stream line, hold what a whole read gives
// in each attribute whose bytes all came, and keep its own value in the first incomplete
// attribute and every one after it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/world/Object.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordBytes.h"

namespace qxtest {

struct RecordAttribute {
  const char* name;
  unsigned bit;
  const char* reader;  // whose end-of-stream line a cut inside this attribute writes
};

// An object's attributes in the order its record holds them.
inline std::vector<RecordAttribute> objectRecord() {
  const char* const OBJECT = "Object::deserialize()";
  return {
      {"ID", qx::ID, OBJECT},
      {"ACTIVE", qx::ACTIVE, OBJECT},
      {"VISIBLE", qx::VISIBLE, OBJECT},
      {"EVENTS", qx::EVENTS, OBJECT},
      {"BOX", qx::BOX, OBJECT},
      {"POSITION", qx::POSITION, OBJECT},
      {"TYPE", qx::TYPE, OBJECT},
      {"ANIMATION", qx::ANIMATION, OBJECT},
      {"ALTITUDE", qx::ALTITUDE, OBJECT},
      {"SOLIDNESS", qx::SOLIDNESS, OBJECT},
      {"NO_SOFT", qx::NO_SOFT, OBJECT},
      {"DIRECTION", qx::DIRECTION, OBJECT},
      {"SPEED", qx::SPEED, OBJECT},
      {"ACCELERATION", qx::ACCELERATION, OBJECT},
      {"SHAPE", qx::SHAPE, OBJECT},
      {"FOLLOW_PATH", qx::FOLLOW_PATH, OBJECT},
      {"PATH", qx::PATH, OBJECT},
      {"AVOID_COLLISIONS", qx::AVOID_COLLISIONS, OBJECT},
  };
}

// Every attribute away from its default, and neighbours in the record unlike each other, so
// that a swapped, shifted or missing attribute shows in the bytes. The object stays active and
// keeps its id.
inline void varyObject(qx::Object& o) {
  o.setType("Rock");
  o.registerInterest("qx-step");
  o.registerInterest("boom");
  o.setPosition(qx::Vector(3, 4));
  o.setAltitude(1);
  o.setSolidness(qx::SOFT);
  o.setNoSoft(true);
  o.setPath(qx::Path({qx::Vector(5, 4), qx::Vector(9, 6)}));
  o.setFollowPath(true);  // heads for (5, 4): direction (1, 0)
  o.setSpeed(0.5f);
  o.setAcceleration(qx::Vector(0.25f, -0.125f));
  qx::Shape shape;
  shape.setType(qx::SQUARE);
  shape.setSize(6);
  shape.setColor(qx::GREEN);
  shape.setAlpha(200);
  o.setShape(shape);
  qx::Animation animation;
  animation.setIndex(2);
  animation.setSlowdownCount(3);
  o.setAnimation(animation, false);
  o.setBox(qx::Box(qx::Vector(-1.5f, -0.5f), 3, 1));
  o.setVisible(false);
  o.setAvoidCollisions(true);
}

// An attribute's value as the object's own writer puts it, without the attribute word: two
// objects hold the same value when these bytes are equal.
inline std::string attributeBytes(qx::Object& o, unsigned bit) {
  std::stringstream stream;
  EXPECT_EQ(o.serialize(stream, bit), 0);
  return stream.str().substr(4);
}

using MakeReceiver = std::function<std::unique_ptr<qx::Object>()>;

// Writes `sender`'s record of `attributes` and reads each of its cuts (0 to size - 1 bytes)
// into a receiver from `make`, whose own values must all differ from the record's.
inline void checkEveryCut(qx::Object& sender, const std::vector<RecordAttribute>& attributes,
                          const MakeReceiver& make, const LogCapture& capture) {
  unsigned word = 0;
  for (const RecordAttribute& a : attributes) word |= a.bit;
  std::stringstream written;
  ASSERT_EQ(sender.serialize(written, word), 0);
  const std::string record = written.str();
  // Where each attribute ends, from the attributes written one by one; laid end to end after
  // the word they must give the record, or the order above is not the record's.
  std::vector<size_t> ends;
  std::string pieces = record.substr(0, 4);
  for (const RecordAttribute& a : attributes) {
    pieces += attributeBytes(sender, a.bit);
    ends.push_back(pieces.size());
  }
  ASSERT_EQ(hex(pieces), hex(record));

  std::vector<std::string> whole;
  {
    std::unique_ptr<qx::Object> p_whole = make();
    std::stringstream in(record);
    ASSERT_EQ(p_whole->deserialize(in, nullptr), 0);
    for (const RecordAttribute& a : attributes) whole.push_back(attributeBytes(*p_whole, a.bit));
  }

  for (size_t cut = 0; cut < record.size(); cut++) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut) + " of " + std::to_string(record.size()));
    std::unique_ptr<qx::Object> p_o = make();
    std::vector<std::string> own;
    for (const RecordAttribute& a : attributes) own.push_back(attributeBytes(*p_o, a.bit));
    const size_t from = capture.lines().size();
    std::stringstream in(record.substr(0, cut));
    EXPECT_EQ(p_o->deserialize(in, nullptr), -1);

    size_t i = 0;
    for (; ends[i] <= cut; i++) {
      EXPECT_EQ(hex(attributeBytes(*p_o, attributes[i].bit)), hex(whole[i]))
          << attributes[i].name << " came whole and was not applied";
    }
    const std::string eof = std::string(attributes[i].reader) + ": Error! Stream eof.";
    for (; i < attributes.size(); i++) {
      // Otherwise this attribute could not show whether it was touched.
      ASSERT_NE(hex(own[i]), hex(whole[i])) << attributes[i].name << " of a fresh receiver";
      EXPECT_EQ(hex(attributeBytes(*p_o, attributes[i].bit)), hex(own[i]))
          << attributes[i].name << " did not all come and was changed";
    }
    // Only the readers' end-of-stream lines (and a view object's note that its object part
    // failed): no room refused, no setter given the wrong bytes.
    std::vector<std::string> all = capture.lines();
    std::vector<std::string> lines(all.begin() + static_cast<long>(from), all.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), eof), lines.end()) << "no line " << eof;
    const std::string EOF_TAIL = ": Error! Stream eof.";
    for (const std::string& line : lines) {
      bool at_eof = line.size() > EOF_TAIL.size() &&
                    line.compare(line.size() - EOF_TAIL.size(), EOF_TAIL.size(), EOF_TAIL) == 0;
      EXPECT_TRUE(at_eof ||
                  line == "ViewObject::deserialize(): Error calling Object::deserialize().")
          << line;
    }
  }
}

}  // namespace qxtest
