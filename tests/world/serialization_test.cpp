// Object records and the value types inside them: the exact bytes and their order, what a write
// takes off the modified set, what a read applies through the setters and what it refuses, the
// log lines, and records that end early or carry lengths no stream could hold.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/events/Event.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/Sprite.h"
#include "engine/world/Object.h"
#include "engine/world/ObjectList.h"
#include "engine/world/SceneGraph.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Probe.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/cutRecords.h"
#include "tests/support/world.h"

using qx::Box;
using qx::Object;
using qx::Vector;
using qxtest::hex;
using qxtest::LogCapture;
using qxtest::RecordBytes;

namespace {

using Lines = std::vector<std::string>;

std::string written(Object& o, unsigned attr) {
  std::stringstream stream;
  EXPECT_EQ(o.serialize(stream, attr), 0);
  return stream.str();
}

int read(Object& o, const std::string& bytes) {
  std::stringstream stream(bytes);
  return o.deserialize(stream, nullptr);
}

// The log lines written since `from` lines were there.
Lines linesSince(const LogCapture& capture, size_t from) {
  Lines all = capture.lines();
  return Lines(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
}

// Whether the world hands an event of this type to anyone.
int receivers(const std::string& type) {
  qx::Event e;
  e.setType(type);
  if (type == qx::STEP_EVENT) return qx::GameManager::getInstance().onEvent(&e);
  return qx::WorldManager::getInstance().onEvent(&e);
}

// The record of a varied object with the given id, every attribute in the record's order.
RecordBytes variedRecord(int id) {
  return RecordBytes()
      .u32(0x3ffff)
      .i32(id)
      .flag(true)   // ACTIVE
      .flag(false)  // VISIBLE
      .i32(2)
      .str("qx-step")
      .str("boom")  // EVENTS
      .vec(-1.5f, -0.5f)
      .f32(3)
      .f32(1)       // BOX
      .vec(3, 4)    // POSITION
      .str("Rock")  // TYPE
      .str("")
      .i32(2)
      .i32(3)               // ANIMATION
      .i32(1)               // ALTITUDE
      .i32(qx::SOFT)        // SOLIDNESS
      .flag(true)           // NO_SOFT
      .vec(1, 0)            // DIRECTION, before SPEED
      .f32(0.5f)            // SPEED
      .vec(0.25f, -0.125f)  // ACCELERATION
      .i32(qx::SQUARE)
      .f32(6)
      .i32(qx::GREEN)
      .byte(200)   // SHAPE
      .flag(true)  // FOLLOW_PATH, before PATH
      .u64(2)
      .vec(5, 4)
      .vec(9, 6)    // PATH
      .flag(true);  // AVOID_COLLISIONS
}

}  // namespace

TEST(Serialization, APositionRecordIsTheWordAndEightBytes) {
  qxtest::startWorld();
  Object o;
  o.setPosition(Vector(3, 4));
  std::string bytes = written(o, qx::POSITION);
  EXPECT_EQ(hex(bytes), "20 00 00 00 00 00 40 40 00 00 80 40");
  EXPECT_EQ(o.getModified(), qx::ALL_OBJECT_ATTRIBUTES & ~qx::POSITION);
  // Chosen, a position is written again though nothing changed.
  EXPECT_EQ(hex(written(o, qx::POSITION)), hex(bytes));
}

TEST(Serialization, ANewObjectWritesEverythingInTheRecordsOrderThenNothing) {
  qxtest::startWorld();
  Object o;
  qxtest::varyObject(o);
  ASSERT_EQ(o.getModified(), qx::ALL_OBJECT_ATTRIBUTES);
  EXPECT_EQ(hex(written(o, 0)), hex(variedRecord(o.getId())));
  EXPECT_EQ(o.getModified(), 0u);
  EXPECT_EQ(hex(written(o, 0)), "00 00 00 00");

  // What changed since goes alone.
  o.setAltitude(3);
  EXPECT_EQ(hex(written(o, 0)), hex(RecordBytes().u32(qx::ALTITUDE).i32(3)));
}

TEST(Serialization, ReadingAppliesTheRecordThroughTheSetters) {
  qxtest::startWorld();
  LogCapture capture;
  Object o;
  o.registerInterest("stale");
  ASSERT_EQ(read(o, variedRecord(40)), 0);
  EXPECT_EQ(o.getId(), 40);
  EXPECT_EQ(Object().getId(), 41);
  EXPECT_TRUE(o.isActive());
  EXPECT_FALSE(o.isVisible());
  EXPECT_EQ(o.getEventCount(), 2);
  EXPECT_EQ(receivers(qx::STEP_EVENT), 1);
  EXPECT_EQ(receivers("boom"), 1);
  EXPECT_EQ(receivers("stale"), 0);
  // The animation (no sprite) would bring the default box; the record's own box wins.
  EXPECT_EQ(o.getBox(), Box(Vector(-1.5f, -0.5f), 3, 1));
  EXPECT_EQ(o.getPosition(), Vector(3, 4));
  EXPECT_EQ(o.getType(), "Rock");
  EXPECT_EQ(qx::WorldManager::getInstance().objectsOfType("Rock").getCount(), 1);
  EXPECT_EQ(o.getAnimation().getIndex(), 2);
  EXPECT_EQ(o.getAnimation().getSlowdownCount(), 3);
  EXPECT_EQ(o.getAltitude(), 1);
  EXPECT_EQ(o.getSolidness(), qx::SOFT);
  EXPECT_TRUE(o.getNoSoft());
  EXPECT_EQ(o.getDirection(), Vector(1, 0));
  EXPECT_EQ(o.getSpeed(), 0.5f);
  EXPECT_EQ(o.getAcceleration(), Vector(0.25f, -0.125f));
  EXPECT_EQ(o.getShape().getType(), qx::SQUARE);
  EXPECT_EQ(o.getShape().getSize(), 6);
  EXPECT_EQ(o.getShape().getColor(), qx::GREEN);
  EXPECT_EQ(o.getShape().getAlpha(), 200);
  EXPECT_TRUE(o.getFollowPath());
  EXPECT_EQ(o.getPath().getWaypoints(), (std::vector<Vector>{Vector(5, 4), Vector(9, 6)}));
  EXPECT_EQ(o.getPath().getCursor(), 0);
  EXPECT_TRUE(o.getAvoidCollisions());
  // The setters marked all of it; a freshly read object counts as unchanged.
  EXPECT_EQ(o.getModified(), 0u);
  EXPECT_EQ(capture.lines(), Lines{});
}

TEST(Serialization, LogLinesOfAWriteAndARead) {
  qxtest::startWorld();
  LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(25);
  Object sender;
  sender.registerInterest("boom");
  sender.setPosition(Vector(2.5f, 7));
  sender.setSpeed(0.5f);
  sender.setModified(0);
  Object receiver;
  size_t from = capture.lines().size();
  const unsigned ATTR =
      qx::ID | qx::VISIBLE | qx::EVENTS | qx::POSITION | qx::SOLIDNESS | qx::SPEED;  // 2605
  std::string bytes = written(sender, ATTR);
  EXPECT_EQ(linesSince(capture, from),
            (Lines{
                "Object::serialize(): attr is 2605, modified is 0 (false)",
                "\t00000000000000000000101000101101",
                "\tID: 1",
                "\tVISIBLE: true",
                "\tEVENTS: 1",
                "\t\tboom (size 4)",
                "\tPOSITION: (2.5,7)",
                "\tSOLIDNESS: hard",
                "\tSPEED: 0.500000",
            }));
  from = capture.lines().size();
  EXPECT_EQ(read(receiver, bytes), 0);
  EXPECT_EQ(linesSince(capture, from),
            (Lines{
                "Object::deserialize(): attr 2605 (00000000000000000000101000101101)",
                "\tID: 1",
                "\tVISIBLE: true",
                "\tEVENTS: 1",
                "\t\tsize 4",
                "\t\tboom (size 4)",
                "\tPOSITION: (2.5,7)",
                "\tSOLIDNESS: hard",
                "\tSPEED: 0.500000",
                "Object::deserialize(): done checking all types.",
            }));
}

// Values a setter refuses leave the old ones, with the setter's message; the rest of the
// attribute is still taken.
TEST(Serialization, RefusedValuesKeepTheOldOnes) {
  qxtest::startWorld();
  struct Case {
    const char* name;
    std::string bytes;
    std::function<void(const Object&)> check;
    Lines lines;
  };
  const Case cases[] = {
      {"altitude 7",
       RecordBytes().u32(qx::ALTITUDE).i32(7),
       [](const Object& o) { EXPECT_EQ(o.getAltitude(), 2); },
       {"Object::setAltitude(): Altitude 7 not in range [0,4].  Ignored."}},
      {"solidness 3",
       RecordBytes().u32(qx::SOLIDNESS).i32(3),
       [](const Object& o) { EXPECT_EQ(o.getSolidness(), qx::HARD); },
       {"Object::setSolidness(): Solidness 3 not one of HARD, SOFT or SPECTRAL."}},
      {"solidness -1",
       RecordBytes().u32(qx::SOLIDNESS).i32(-1),
       [](const Object& o) { EXPECT_EQ(o.getSolidness(), qx::HARD); },
       {"Object::setSolidness(): Solidness -1 not one of HARD, SOFT or SPECTRAL."}},
      {"shape type 5",
       RecordBytes().u32(qx::SHAPE).i32(5).f32(4).i32(qx::RED).byte(9),
       [](const Object& o) {
         EXPECT_EQ(o.getShape().getType(), qx::UNDEFINED_SHAPE);
         EXPECT_EQ(o.getShape().getSize(), 4);
         EXPECT_EQ(o.getShape().getColor(), qx::RED);
         EXPECT_EQ(o.getShape().getAlpha(), 9);
       },
       {"Shape::setType(): Unknown shape type 5. Ignoring."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    Object o;
    EXPECT_EQ(read(o, c.bytes), 0);
    c.check(o);
    EXPECT_EQ(o.getModified(), 0u);
    EXPECT_EQ(capture.lines(), c.lines);
  }
}

TEST(Serialization, IdsReadCarryTheNextIdAlong) {
  qxtest::startWorld();
  Object first;   // 1
  Object second;  // 2
  ASSERT_EQ(read(first, RecordBytes().u32(qx::ID).i32(70)), 0);
  EXPECT_EQ(first.getId(), 70);
  ASSERT_EQ(read(second, RecordBytes().u32(qx::ID).i32(5)), 0);
  EXPECT_EQ(second.getId(), 5);
  EXPECT_EQ(Object().getId(), 71);
}

TEST(Serialization, EventsReplaceTheInterestsAndRefusalsAreReported) {
  qxtest::startWorld();
  LogCapture capture;
  Object o;
  o.registerInterest("old");
  o.registerInterest(qx::STEP_EVENT);
  std::string bytes =
      RecordBytes().u32(qx::EVENTS).i32(3).str(qx::STEP_EVENT).str("qx-collision").str("hit");
  EXPECT_EQ(read(o, bytes), 0);
  EXPECT_EQ(o.getEventCount(), 2);
  EXPECT_EQ(receivers("old"), 0);
  EXPECT_EQ(receivers(qx::STEP_EVENT), 1);
  EXPECT_EQ(receivers("hit"), 1);
  EXPECT_EQ(capture.lines(),
            (Lines{
                "WorldManager::isValid(): Event qx-collision handled automatically.",
                "Manager(WorldManager)::registerInterest(): Event 'qx-collision' not valid for "
                "this Manager",
                "Object::deserialize(): Error! Register interest: qx-collision",
            }));
}

// The same type twice: the manager keeps the object once, so the second withdrawal fails; the
// list is still emptied and the record's list taken.
TEST(Serialization, ATypeRegisteredTwiceDoesNotHoldUpTheNewList) {
  qxtest::startWorld();
  Object o;
  o.registerInterest("ping");
  o.registerInterest("ping");
  EXPECT_EQ(read(o, RecordBytes().u32(qx::EVENTS).i32(1).str("pong")), 0);
  EXPECT_EQ(o.getEventCount(), 1);
  EXPECT_EQ(receivers("ping"), 0);
  EXPECT_EQ(receivers("pong"), 1);
}

TEST(Serialization, AnimationNamesBindLoadedSpritesAgain) {
  qxtest::startWorld();
  LogCapture capture;
  qxtest::TempDir dir;
  qx::ResourceManager& resources = qx::ResourceManager::getInstance();
  ASSERT_EQ(resources.startUp(), 0);
  ASSERT_EQ(
      resources.loadSprite(dir.write("ship.txt", "2\n3\n2\n4\nred\nabc\ndef\nghi\njkl\n"), "ship"),
      0);
  const Box OWN_BOX(Vector(-2, -2), 5, 5);
  const Box DEFAULT_BOX(Vector(-0.5f, -0.5f), 0.99f, 0.99f);
  struct Case {
    const char* name;
    int index;
    int slowdown_count;
    bool bound;
    Box box;
    int slowdown_after;  // restarts when a sprite is bound
    Lines lines;
  };
  const Case cases[] = {
      {"ship", 1, 3, true, Box(Vector(-1.5f, -1), 3, 2), 0, {}},
      {"ghost",
       1,
       3,
       false,
       DEFAULT_BOX,
       3,
       {"RM::getSprite(): Warning! Sprite 'ghost' not found.",
        "Object::setSprite(): Warning! Sprite 'ghost' not found"}},
      {"", 4, 7, false, DEFAULT_BOX, 7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object o;
    o.setBox(OWN_BOX);
    size_t from = capture.lines().size();
    std::string bytes =
        RecordBytes().u32(qx::ANIMATION).str(c.name).i32(c.index).i32(c.slowdown_count);
    EXPECT_EQ(read(o, bytes), 0);
    qx::Animation animation = o.getAnimation();
    EXPECT_EQ(animation.getSprite(), c.bound ? resources.getSprite("ship") : nullptr);
    EXPECT_EQ(animation.getName(), c.name);
    EXPECT_EQ(animation.getIndex(), c.index);
    EXPECT_EQ(animation.getSlowdownCount(), c.slowdown_after);
    EXPECT_EQ(o.getBox(), c.box);
    EXPECT_EQ(linesSince(capture, from), c.lines);
  }
  // Reading the next frame of the sprite an object shows leaves it where it was among those
  // drawn at its altitude (a box changed on the way and back would have put it last).
  {
    Object first;
    ASSERT_EQ(first.setSprite("ship"), 0);
    Object second;
    EXPECT_EQ(read(first, RecordBytes().u32(qx::ANIMATION).str("ship").i32(1).i32(0)), 0);
    qx::ObjectList drawn =
        qx::WorldManager::getInstance().getSceneGraph().visibleObjects(first.getAltitude());
    ASSERT_EQ(drawn.getCount(), 2);
    EXPECT_EQ(drawn[0], &first);
    EXPECT_EQ(first.getAnimation().getIndex(), 1);
  }
  resources.shutDown();
}

TEST(Serialization, AStreamEndingMidRecordFailsAfterApplyingWhatCameWhole) {
  qxtest::startWorld();
  LogCapture capture;
  Object o;
  std::string bytes = RecordBytes()
                          .u32(qx::ID | qx::ACTIVE | qx::POSITION | qx::ALTITUDE)
                          .i32(42)
                          .flag(false)
                          .vec(6, 7);
  bytes.resize(bytes.size() - 4);  // the position's y is missing, and the altitude
  EXPECT_EQ(read(o, bytes), -1);
  EXPECT_EQ(o.getId(), 42);
  EXPECT_FALSE(o.isActive());
  EXPECT_EQ(o.getPosition(), Vector(1, 1));
  EXPECT_EQ(o.getAltitude(), 2);
  EXPECT_EQ(o.getModified(), 0u);
  EXPECT_EQ(capture.lines(), (Lines{
                                 "Vector::deserialize(): Error! Stream eof.",
                                 "Object::deserialize(): Error! Stream eof.",
                             }));
}

// Wherever a record is cut, reading it fails; only the whole record reads cleanly.
TEST(Serialization, EveryCutOfARecordFails) {
  qxtest::startWorld();
  LogCapture capture;
  std::string record = variedRecord(9);
  for (size_t size = 0; size < record.size(); size++) {
    Object o;
    EXPECT_EQ(read(o, record.substr(0, size)), -1) << "cut at " << size;
  }
  Object whole;
  EXPECT_EQ(read(whole, record), 0);
}

// Wherever an object's record is cut (inside the type's name, an event's name, the sprite's
// name, a number), the read fails with the end-of-stream line, what came whole is applied, and
// nothing from the first attribute cut short on is touched.
TEST(Serialization, ACutRecordAppliesWhatCameWholeAndNothingFromTheCutOn) {
  qxtest::startWorld();
  LogCapture capture;
  qxtest::TempDir dir;
  qx::ResourceManager& resources = qx::ResourceManager::getInstance();
  ASSERT_EQ(resources.startUp(), 0);
  ASSERT_EQ(resources.loadSprite(dir.write("crater.txt", "2\n3\n2\n4\nred\nabc\ndef\nghi\njkl\n"),
                                 "crater-large"),
            0);
  Object sender;
  qxtest::varyObject(sender);
  ASSERT_EQ(sender.setSprite("crater-large"), 0);
  qx::Animation animation = sender.getAnimation();
  animation.setIndex(1);
  sender.setAnimation(animation, false);
  sender.setBox(Box(Vector(-1.5f, -0.5f), 3, 1));  // its own, not the sprite's
  qxtest::checkEveryCut(
      sender, qxtest::objectRecord(),
      [] {
        auto p_o = std::make_unique<Object>();
        p_o->registerInterest("old");
        p_o->setActive(false);
        return p_o;
      },
      capture);
  resources.shutDown();
}

// Lengths and counts that no stream of this size could back take no room. A string longer than
// what is left is a record cut short: the stream ends there, with its end-of-stream line, and
// nothing after it is read or applied. A length whose room cannot be had at all is refused with
// the failed-room message (the whole length, not a wrapped int) and nothing is read past it.
// A huge allocation would fail the sanitized build outright.
TEST(Serialization, HostileLengthsTakeNoRoom) {
  qxtest::startWorld();
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    long position;  // where reading stopped, -1 when it ran into the end
    std::function<void(const Object&)> check;
    Lines lines;
  };
  const Case cases[] = {
      {"type length beyond the stream",
       RecordBytes().u32(qx::TYPE | qx::ALTITUDE).u64(1ull << 36).raw("Rock").i32(3),
       -1,
       -1,
       [](const Object& o) {
         EXPECT_EQ(o.getType(), "(Undefined)");
         EXPECT_EQ(o.getAltitude(), 2);
         EXPECT_EQ(o.getModified(), 0u);
       },
       {"Object::deserialize(): Error! Stream eof."}},
      {"type length one past the end",
       RecordBytes().u32(qx::TYPE).u64(5).raw("Rock"),
       -1,
       -1,
       [](const Object& o) { EXPECT_EQ(o.getType(), "(Undefined)"); },
       {"Object::deserialize(): Error! Stream eof."}},
      {"type length 2^64 - 1",
       RecordBytes().u32(qx::TYPE | qx::ALTITUDE).u64(~0ull).raw("Rock"),
       -1,
       12,
       [](const Object& o) {
         EXPECT_EQ(o.getType(), "(Undefined)");
         EXPECT_EQ(o.getAltitude(), 2);
         EXPECT_EQ(o.getModified(), qx::ALL_OBJECT_ATTRIBUTES);  // abandoned, not cleared
       },
       {"Object::deserialize(): Error! Cannot allocate 18446744073709551615 bytes."}},
      // The list did not all come: the interests are not touched.
      {"event name length beyond the stream",
       RecordBytes().u32(qx::EVENTS).i32(2).u64(1ull << 40).str("boom"),
       -1,
       -1,
       [](const Object& o) {
         EXPECT_EQ(o.getEventCount(), 0);
         EXPECT_EQ(receivers("boom"), 0);
       },
       {"Object::deserialize(): Error! Stream eof."}},
      // The name is skipped and the next one read from where its length ended.
      {"event name length 2^64 - 1",
       RecordBytes().u32(qx::EVENTS).i32(2).u64(~0ull).str("boom"),
       0,
       28,
       [](const Object& o) {
         EXPECT_EQ(o.getEventCount(), 1);
         EXPECT_EQ(receivers("boom"), 1);
       },
       {"Object::deserialize(): Error! Cannot allocate 18446744073709551615 bytes."}},
      {"event count beyond the stream",
       RecordBytes().u32(qx::EVENTS).i32(INT32_MAX).str("boom"),
       -1,
       -1,
       [](const Object& o) {
         EXPECT_EQ(o.getEventCount(), 0);
         EXPECT_EQ(receivers("boom"), 0);
       },
       {"Object::deserialize(): Error! Stream eof."}},
      {"waypoint count 2^64 - 1",
       RecordBytes().u32(qx::PATH).u64(~0ull).vec(1, 2).vec(3, 4),
       -1,
       -1,
       [](const Object& o) { EXPECT_EQ(o.getPath().getCount(), 0); },
       {"Vector::deserialize(): Error! Stream eof.", "Path::deserialize(): Error! Stream eof.",
        "Object::deserialize(): Error! Stream eof."}},
      {"animation name length beyond the stream",
       RecordBytes().u32(qx::ANIMATION | qx::ALTITUDE).u64(1ull << 36).i32(3),
       -1,
       -1,
       [](const Object& o) {
         EXPECT_EQ(o.getAnimation().getName(), "");
         EXPECT_EQ(o.getAltitude(), 2);
       },
       {"Animation::deserialize(): Error! Stream eof.",
        "Object::deserialize(): Error! Stream eof."}},
      // Not applied; the next attribute is read from where the length ended.
      {"animation name length 2^64 - 1",
       RecordBytes().u32(qx::ANIMATION | qx::ALTITUDE).u64(~0ull).i32(3),
       0,
       16,
       [](const Object& o) {
         EXPECT_EQ(o.getAnimation().getName(), "");
         EXPECT_EQ(o.getAltitude(), 3);
       },
       {"Animation::deserialize(): Error! Cannot allocate 18446744073709551615 bytes."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    Object o;
    std::stringstream stream(c.bytes);
    EXPECT_EQ(o.deserialize(stream, nullptr), c.result);
    EXPECT_EQ(static_cast<long>(stream.tellg()), c.position);
    c.check(o);
    EXPECT_EQ(capture.lines(), c.lines);
  }
}

namespace {

// One value of each type, its bytes, and how to read it back into a value that differs.
struct ValueCase {
  const char* type;
  std::string bytes;
  std::function<int(std::ostream&)> write;
  std::function<void(std::istream&)> readBack;  // reads and checks the result
  std::function<int(std::istream&)> read;       // reads into a fresh value
};

std::vector<ValueCase> valueCases() {
  return {
      {"Vector", RecordBytes().vec(3.5f, -2),
       [](std::ostream& s) { return Vector(3.5f, -2).serialize(s); },
       [](std::istream& s) {
         Vector v(9, 9);
         EXPECT_EQ(v.deserialize(s), 0);
         EXPECT_EQ(v, Vector(3.5f, -2));
       },
       [](std::istream& s) { return Vector().deserialize(s); }},
      {"Box", RecordBytes().vec(1, 2).f32(3).f32(4),
       [](std::ostream& s) { return Box(Vector(1, 2), 3, 4).serialize(s); },
       [](std::istream& s) {
         Box b;
         EXPECT_EQ(b.deserialize(s), 0);
         EXPECT_EQ(b, Box(Vector(1, 2), 3, 4));
       },
       [](std::istream& s) { return Box().deserialize(s); }},
      {"Animation", RecordBytes().str("ship").i32(3).i32(-1),
       [](std::ostream& s) {
         qx::Animation a;
         a.setName("ship");
         a.setIndex(3);
         a.setSlowdownCount(-1);
         return a.serialize(s);
       },
       [](std::istream& s) {
         qx::Animation a;
         EXPECT_EQ(a.deserialize(s), 0);
         EXPECT_EQ(a.getName(), "ship");
         EXPECT_EQ(a.getIndex(), 3);
         EXPECT_EQ(a.getSlowdownCount(), -1);
         EXPECT_EQ(a.getSprite(), nullptr);
       },
       [](std::istream& s) { return qx::Animation().deserialize(s); }},
      {"Shape", RecordBytes().i32(qx::TRIANGLE).f32(7.5f).i32(qx::CUSTOM).byte(99),
       [](std::ostream& s) {
         qx::Shape shape;
         shape.setType(qx::TRIANGLE);
         shape.setSize(7.5f);
         shape.setColor(10, 20, 30);
         shape.setAlpha(99);
         return shape.serialize(s);
       },
       [](std::istream& s) {
         qx::Shape shape;
         shape.setColor(1, 2, 3);
         EXPECT_EQ(shape.deserialize(s), 0);
         EXPECT_EQ(shape.getType(), qx::TRIANGLE);
         EXPECT_EQ(shape.getSize(), 7.5f);
         EXPECT_EQ(shape.getColor(), qx::CUSTOM);
         EXPECT_EQ(shape.getAlpha(), 99);
         // The colour's own bytes do not travel: the reader keeps its own.
         EXPECT_EQ(shape.getRed() * 10000 + shape.getGreen() * 100 + shape.getBlue(), 10203);
       },
       [](std::istream& s) { return qx::Shape().deserialize(s); }},
      {"Path", RecordBytes().u64(3).vec(1, 1).vec(2, 1).vec(2, 5),
       [](std::ostream& s) {
         qx::Path path({Vector(1, 1), Vector(2, 1), Vector(2, 5)});
         path.setCursor(2);
         return path.serialize(s);
       },
       [](std::istream& s) {
         qx::Path path({Vector(7, 7)});
         path.setCursor(1);
         EXPECT_EQ(path.deserialize(s), 0);
         EXPECT_EQ(path.getWaypoints(),
                   (std::vector<Vector>{Vector(1, 1), Vector(2, 1), Vector(2, 5)}));
         EXPECT_EQ(path.getCursor(), 0);
       },
       [](std::istream& s) { return qx::Path().deserialize(s); }},
  };
}

}  // namespace

TEST(Serialization, ValueTypesRoundTrip) {
  for (const ValueCase& c : valueCases()) {
    SCOPED_TRACE(c.type);
    std::stringstream stream;
    EXPECT_EQ(c.write(stream), 0);
    EXPECT_EQ(hex(stream.str()), hex(c.bytes));
    c.readBack(stream);  // from the stream just written to
    EXPECT_EQ(stream.peek(), EOF);
  }
}

TEST(Serialization, ValueTypesReportStreamsThatAreNoLongerGood) {
  LogCapture capture;
  Lines expected;
  for (const ValueCase& c : valueCases()) {
    SCOPED_TRACE(c.type);
    std::stringstream empty;
    EXPECT_EQ(c.read(empty), -1);
    std::stringstream cut(c.bytes.substr(0, c.bytes.size() - 1));
    EXPECT_EQ(c.read(cut), -1);
    std::stringstream broken;
    broken.setstate(std::ios::badbit);
    EXPECT_EQ(c.write(broken), -1);
    std::string type = c.type;
    // Reading a cut path reads its whole waypoints, each through a vector.
    Lines cut_lines = {type + "::deserialize(): Error! Stream eof."};
    if (type == "Path")
      cut_lines.insert(cut_lines.begin(), "Vector::deserialize(): Error! Stream eof.");
    expected.push_back(type + "::deserialize(): Error! Stream eof.");
    expected.insert(expected.end(), cut_lines.begin(), cut_lines.end());
    expected.push_back(type + "::serialize(): Error! Stream fail.");
  }
  EXPECT_EQ(capture.lines(), expected);
}

// A write that did not get out leaves its attributes modified, to go with the next record.
TEST(Serialization, AFailedWriteKeepsTheModifiedSet) {
  qxtest::startWorld();
  LogCapture capture;
  Object o;
  o.setModified(qx::POSITION | qx::TYPE);
  std::stringstream broken;
  broken.setstate(std::ios::badbit);
  EXPECT_EQ(o.serialize(broken, 0), -1);
  EXPECT_EQ(o.getModified(), static_cast<unsigned>(qx::POSITION | qx::TYPE));
  EXPECT_TRUE(capture.has("Object::serialize(): Error! Stream fail."));
}

// Ids come from outside too: one at the top of the range wraps the counter rather than
// overflowing it.
TEST(Serialization, AnIdAtTheTopOfTheRangeWrapsTheCounter) {
  qxtest::startWorld();
  Object o;
  ASSERT_EQ(read(o, RecordBytes().u32(qx::ID).i32(INT_MAX)), 0);
  EXPECT_EQ(o.getId(), INT_MAX);
  EXPECT_EQ(Object().getId(), INT_MIN);
}

// A record may place an object anywhere a float can say, with any box and speed; the world
// files, moves and draws it like any other (the sanitized build reports an overflow in its cell
// arithmetic), it meets nothing, and a neighbour in the world is still found.
TEST(Serialization, FarOffPlacesFromARecordAreHeldLikeAnyOther) {
  qxtest::startWorld();
  LogCapture capture;
  const float FAR = 1e30f;
  const float INF = std::numeric_limits<float>::infinity();
  const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
  const Vector places[] = {Vector(FAR, FAR), Vector(-FAR, -FAR), Vector(-FAR, FAR),
                           Vector(INF, -INF), Vector(NOT_A_NUMBER, 5)};
  qx::WorldManager& world = qx::WorldManager::getInstance();
  Object neighbour;
  neighbour.setPosition(Vector(10, 10));
  for (const Vector& place : places) {
    SCOPED_TRACE(place.toString());
    Object o;
    std::string bytes = RecordBytes()
                            .u32(qx::BOX | qx::POSITION | qx::DIRECTION | qx::SPEED)
                            .vec(-0.5f, -0.5f)
                            .f32(FAR)
                            .f32(FAR)
                            .vec(place.getX(), place.getY())
                            .vec(-1, -1)
                            .f32(FAR);
    EXPECT_EQ(read(o, bytes), 0);
    world.update();
    world.draw();
    EXPECT_EQ(world.getCollisions(&o, o.getPosition()).getCount(), 0);
  }
  qxtest::Probe probe;
  EXPECT_EQ(world.getCollisions(&probe, Vector(10, 10)).getCount(), 1);
}
