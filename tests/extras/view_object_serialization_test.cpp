// View objects' records (the object's record followed by VALUE and APPEARANCE) and particles',
// which carry only the object's part.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/LogManager.h"
#include "engine/extras/Particle.h"
#include "engine/extras/ViewObject.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/cutRecords.h"
#include "tests/support/world.h"

using qx::Vector;
using qx::ViewObject;
using qxtest::hex;
using qxtest::LogCapture;
using qxtest::RecordBytes;

namespace {

using Lines = std::vector<std::string>;

// Bits 18 and 19, together 0xC0000 or 786432, which is the number and the bit pattern that the
// expected log lines spell out. The object's own attributes lie in the 18 bits below, so a record
// with this mask alone carries no object fields.
const unsigned VIEW_BITS = qx::VALUE | qx::APPEARANCE;

Lines linesSince(const LogCapture& capture, size_t from) {
  Lines all = capture.lines();
  // The clamp keeps the start iterator within the vector: a start past the last line gives an
  // empty result instead of undefined behaviour.
  return Lines(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
}

// The view part of a record: the value, then label, border, colour, location, draw-value.
RecordBytes viewPart(int value, const std::string& label, bool border, qx::Color colour,
                     qx::ViewObjectLocation location, bool draw_value) {
  // The calls append in order, so their order is the byte layout. The record has no field markers,
  // and a field moved here would no longer match what the view object writes.
  return RecordBytes().i32(value).str(label).flag(border).i32(colour).i32(location).flag(
      draw_value);
}

}  // namespace

// Writes a record with only the two view attributes, compares its bytes and log lines, then reads
// the same stream into a second view object and compares that log and the resulting state.
TEST(ViewObjectRecord, TheTwoAttributesBytesAndLogLines) {
  qxtest::startWorld(80, 24);
  LogCapture capture;
  // The lines that list each attribute need this level; the round-trip test below leaves the level
  // alone and expects none of them.
  qx::LogManager::getInstance().setLogLevel(25);
  ViewObject sender;
  sender.setViewString("Score");
  sender.setValue(12);
  sender.setColor(qx::RED);
  sender.setLocation(qx::BOTTOM_LEFT);
  // The setters above marked what they changed. Clearing the marks leaves the mask passed to
  // serialize() as the only reason for a field to be written, and the log lines print modified as
  // 0.
  sender.setModified(0);
  ViewObject receiver;
  // Taken after both view objects exist and the sender is set up, so that nothing logged up to
  // here enters the comparison.
  size_t from = capture.lines().size();
  std::stringstream stream;
  EXPECT_EQ(sender.serialize(stream, VIEW_BITS), 0);
  EXPECT_EQ(hex(stream.str()), hex(RecordBytes().u32(VIEW_BITS).raw(
                                   viewPart(12, "Score", true, qx::RED, qx::BOTTOM_LEFT, true))));
  EXPECT_EQ(linesSince(capture, from),
            (Lines{
                "ViewObject::serialize(): serializing attributes",
                "ViewObject::serialize(): attr is 786432, modified is 0 (false)",
                "Object::serialize(): attr is 786432, modified is 0 (false)",
                "\t00000000000011000000000000000000",
                "\tVALUE",
                "\tAPPEARANCE",
                "\tVIEW_STRING: Score",
                "\tBORDER: true",
                "\tCOLOR: Red",
                "\tLOCATION: bot-left",
                "\tDRAW_VALUE: true",
            }));

  from = capture.lines().size();
  unsigned attr = 0;
  // stream.str() above copied the bytes without moving the read position, so this read still
  // starts at the mask.
  EXPECT_EQ(receiver.deserialize(stream, &attr), 0);
  EXPECT_EQ(attr, VIEW_BITS);
  EXPECT_EQ(linesSince(capture, from),
            (Lines{
                "Object::deserialize(): attr 786432 (00000000000011000000000000000000)",
                "Object::deserialize(): done checking all types.",
                "ViewObject::deserialize(): attr 786432 (00000000000011000000000000000000)",
                "\tVALUE: 12",
                "\tVIEW_STRING: Score",
                "\tBORDER: true",
                "\tCOLOR: Red",
                "\tLOCATION: bot-left",
                "\tDRAW_VALUE: true",
                "ViewObject::deserialize(): done checking all types.",
            }));
  EXPECT_EQ(receiver.getViewString(), "Score");
  EXPECT_EQ(receiver.getValue(), 12);
  EXPECT_EQ(receiver.getColor(), qx::RED);
  EXPECT_EQ(receiver.getLocation(), qx::BOTTOM_LEFT);
  // The record has no POSITION bit. The positions agree because reading the location places the
  // receiver, here at x 80/6 and y 22, as setLocation() placed the sender.
  EXPECT_EQ(receiver.getPosition(), sender.getPosition());
}

// With 0 as the argument the marks alone decide what is written. A new view object has everything
// marked, and a successful write clears the marks, so the second record is just an empty four-byte
// mask.
TEST(ViewObjectRecord, ANewOneWritesBothAttributesThenNeither) {
  qxtest::startWorld(80, 24);
  ViewObject view;
  std::stringstream first;
  EXPECT_EQ(view.serialize(first, 0), 0);
  std::string bytes = first.str();
  // The mask is stored low byte first: these bytes are 0x000fffff, the 18 object attributes and
  // the two of the view.
  EXPECT_EQ(hex(bytes.substr(0, 4)), "ff ff 0f 00");
  std::string tail = viewPart(0, "", true, qx::WHITE, qx::TOP_CENTER, true);
  // The sizes are unsigned, so a record shorter than the tail would make the subtraction below
  // wrap and substr() throw. The assertion ends the test before that.
  ASSERT_GT(bytes.size(), tail.size());
  EXPECT_EQ(hex(bytes.substr(bytes.size() - tail.size())), hex(tail));
  EXPECT_EQ(view.getModified(), 0u);
  std::stringstream second;
  EXPECT_EQ(view.serialize(second, 0), 0);
  EXPECT_EQ(hex(second.str()), "00 00 00 00");
}

TEST(ViewObjectRecord, RoundTripsIntoANewViewObject) {
  qxtest::startWorld(80, 24);
  struct Case {
    const char* name;
    std::function<void(ViewObject&)> setUp;
    Lines lines;
  };
  const Case cases[] = {
      {"placed, with label and value",
       [](ViewObject& v) {
         v.setViewString("Score");
         v.setValue(12);
         v.setColor(qx::RED);
         v.setLocation(qx::BOTTOM_LEFT);
       },
       {}},
      {"no border, no value",
       [](ViewObject& v) {
         v.setViewString("PAUSED");
         v.setBorder(false);
         v.setDrawValue(false);
         v.setColor(qx::GREEN);
         v.setLocation(qx::CENTER_CENTER);
       },
       {}},
      // Its location is none of the nine: the setter refuses it and the position read stays.
      {"placed directly",
       [](ViewObject& v) {
         v.setViewString("Time");
         v.setValue(-5);
         // Moving away from the starting place (40, 1) resets the location to UNDEFINED_LOCATION,
         // so the record carries -1 and the reader logs the warning expected below.
         v.setPosition(Vector(7, 3));
       },
       {"ViewObject::setLocation(): Warning! Location out of range (-1). Ignored."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A capture for each case, so that lines from one case are not counted in the next.
    LogCapture capture;
    ViewObject sender;
    c.setUp(sender);
    std::stringstream stream;
    ASSERT_EQ(sender.serialize(stream, 0), 0);
    ViewObject receiver;
    EXPECT_EQ(receiver.deserialize(stream, nullptr), 0);
    EXPECT_EQ(receiver.getViewString(), sender.getViewString());
    EXPECT_EQ(receiver.getValue(), sender.getValue());
    EXPECT_EQ(receiver.getBorder(), sender.getBorder());
    EXPECT_EQ(receiver.getDrawValue(), sender.getDrawValue());
    EXPECT_EQ(receiver.getColor(), sender.getColor());
    // In the directly placed case both are undefined: the receiver, which began at TOP_CENTER,
    // lost its location when its position was read, not through the refused -1.
    EXPECT_EQ(receiver.getLocation(), sender.getLocation());
    EXPECT_EQ(receiver.getPosition(), sender.getPosition());
    EXPECT_EQ(receiver.getId(), sender.getId());
    // The setters marked what they changed; a view object just read counts as unchanged.
    EXPECT_EQ(receiver.getModified(), 0u);
    EXPECT_EQ(capture.lines(), c.lines);
  }
}

// A label whose room cannot be had at all is skipped and the border read from where its length
// ended.
TEST(ViewObjectRecord, ALabelWithoutRoomIsSkipped) {
  qxtest::startWorld(80, 24);
  LogCapture capture;
  ViewObject view;
  view.setViewString("Lives");
  // The length is 18446744073709551615, the number in the expected error, and no letters follow
  // it. The next byte is already the border flag, so the fields after the label only come out
  // right if the skip consumes nothing.
  std::string bytes = RecordBytes()
                          .u32(qx::APPEARANCE)
                          .u64(~0ull)
                          .flag(false)
                          .i32(qx::CYAN)
                          .i32(qx::TOP_LEFT)
                          .flag(false);
  std::stringstream stream(bytes);
  EXPECT_EQ(view.deserialize(stream, nullptr), 0);
  EXPECT_EQ(view.getViewString(), "Lives");
  EXPECT_FALSE(view.getBorder());
  EXPECT_EQ(view.getColor(), qx::CYAN);
  EXPECT_EQ(view.getLocation(), qx::TOP_LEFT);
  // The border flag is read before the location, so TOP_LEFT is placed without a border at y 0;
  // with the border it would be at y 1.
  EXPECT_EQ(view.getPosition(), Vector(80.0f / 6, 0));
  EXPECT_FALSE(view.getDrawValue());
  EXPECT_EQ(
      capture.lines(),
      (Lines{"ViewObject::deserialize(): Error! Cannot allocate 18446744073709551615 bytes."}));
}

// A failed object part leaves the view part unread.
TEST(ViewObjectRecord, AFailedObjectPartStopsTheRead) {
  qxtest::startWorld(80, 24);
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  // Each mask also claims VALUE, so a reader that went on after the failure would try to read one.
  // The position has one of its two floats; the type promises 99 letters and has four bytes. A
  // type that cannot be allocated fails the read, unlike a label, which is skipped.
  const Case cases[] = {
      {"cut in the position",
       RecordBytes().u32(qx::POSITION | qx::VALUE).f32(3),
       {"Vector::deserialize(): Error! Stream eof.", "Object::deserialize(): Error! Stream eof.",
        "ViewObject::deserialize(): Error calling Object::deserialize()."}},
      {"cut in the type",
       RecordBytes().u32(qx::TYPE | qx::VALUE).u64(99).i32(7),
       {"Object::deserialize(): Error! Stream eof.",
        "ViewObject::deserialize(): Error calling Object::deserialize()."}},
      {"type without room",
       RecordBytes().u32(qx::TYPE | qx::VALUE).u64(~0ull).i32(7),
       {"Object::deserialize(): Error! Cannot allocate 18446744073709551615 bytes.",
        "ViewObject::deserialize(): Error calling Object::deserialize()."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    ViewObject view;
    std::stringstream stream(c.bytes);
    EXPECT_EQ(view.deserialize(stream, nullptr), -1);
    // 0 is what a new view object holds; a 7 would mean that the bytes after the type length had
    // been taken for the value.
    EXPECT_EQ(view.getValue(), 0);
    EXPECT_EQ(capture.lines(), c.lines);
  }
}

// Cut anywhere, a view object's record fails with the end-of-stream line of the part it was cut
// in, and nothing from the first attribute cut short on (the label's letters included) reaches
// the view object.
TEST(ViewObjectRecord, ACutRecordLeavesTheViewObjectAsItWasFromTheCutOn) {
  qxtest::startWorld(80, 24);
  LogCapture capture;
  ViewObject sender;
  qxtest::varyObject(sender);
  sender.setViewString("Missiles Left");
  sender.setValue(1234);
  sender.setColor(qx::YELLOW);
  sender.setDrawValue(false);
  sender.setLocation(qx::BOTTOM_RIGHT);  // after the position, which it sets
  std::vector<qxtest::RecordAttribute> attributes = qxtest::objectRecord();
  // The view's attributes go after the object's, in the order of the record, each with the reader
  // whose name stands in its end-of-stream line.
  attributes.push_back({"VALUE", qx::VALUE, "ViewObject::deserialize()"});
  attributes.push_back({"APPEARANCE", qx::APPEARANCE, "ViewObject::deserialize()"});
  qxtest::checkEveryCut(
      sender, attributes,
      [] {
        // A fresh receiver whose label, value, border, colour and place differ from the sender's,
        // so that a field that got through from a cut attribute shows.
        auto p_view = std::make_unique<ViewObject>();
        p_view->setViewString("Lives");
        p_view->setValue(3);
        p_view->setBorder(false);
        p_view->setColor(qx::CYAN);
        p_view->setActive(false);
        // Placed directly, so that a position read leaves its location (an APPEARANCE part)
        // as it was.
        p_view->setPosition(Vector(7, 3));
        return p_view;
      },
      capture);
}

TEST(ParticleRecord, OnlyTheObjectPartTravelsWithAWarningEachWay) {
  qxtest::startWorld(80, 24);
  LogCapture capture;
  qx::LogManager::getInstance().setLogLevel(1);
  // The two particles differ only in the second argument, the age. The receiver still being 5
  // after the read, not 30, shows that the age did not travel.
  qx::Particle sender(2, 30, 255, 10, 20, 30);
  qx::Particle receiver(2, 5, 255, 10, 20, 30);
  sender.setPosition(Vector(6, 2));
  std::stringstream stream;
  EXPECT_EQ(sender.serialize(stream, qx::POSITION), 0);
  EXPECT_EQ(hex(stream.str()), hex(RecordBytes().u32(qx::POSITION).vec(6, 2)));
  // Despite its warning the read succeeds and applies the object part, which moves the receiver to
  // (6, 2).
  EXPECT_EQ(receiver.deserialize(stream, nullptr), 0);
  EXPECT_EQ(receiver.getPosition(), Vector(6, 2));
  EXPECT_EQ(receiver.getAge(), 5);
  EXPECT_EQ(capture.lines(),
            (Lines{
                "Particle::serialize(): Warning!  Particles attributes are not serialized.",
                "Particle::deserialize(): Warning!  Cannot deserialize particles.",
            }));
}
