// View objects: where the nine locations put them, how the border moves them, what their setters
// mark, how "qx-view" events change the value, and what they draw in a real window.
#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>

#include <functional>
#include <string>
#include <vector>

#include "engine/display/DisplayManager.h"
#include "engine/events/EventStep.h"
#include "engine/events/EventView.h"
#include "engine/extras/ViewObject.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReferenceCharacters.h"
#include "tests/support/display.h"
#include "tests/support/world.h"

using qx::Vector;
using qx::ViewObject;

namespace {

std::string where(Vector v) {
  return "(" + std::to_string(v.getX()) + ", " + std::to_string(v.getY()) + ")";
}

}  // namespace

TEST(ViewObject, ANewOneSitsAtTheTopCentreWithBorderAndValue) {
  qxtest::startWorld(80, 24);
  ViewObject view;
  EXPECT_EQ(view.getType(), "ViewObject");
  EXPECT_EQ(view.getSolidness(), qx::SPECTRAL);
  EXPECT_EQ(view.getAltitude(), qx::MAX_ALTITUDE);
  EXPECT_EQ(view.getPosition(), Vector(40, 1)) << where(view.getPosition());
  EXPECT_EQ(view.getLocation(), qx::TOP_CENTER);
  EXPECT_EQ(view.getViewString(), "");
  EXPECT_EQ(view.getValue(), 0);
  EXPECT_TRUE(view.getBorder());
  EXPECT_TRUE(view.getDrawValue());
  EXPECT_EQ(view.getColor(), qx::WHITE);
  EXPECT_EQ(view.getEventCount(), 1);  // "qx-view"
  EXPECT_EQ(view.getModified() & (qx::VALUE | qx::APPEARANCE), qx::VALUE | qx::APPEARANCE);
}

// Every location, first with the border and then after it is turned off. The view is not at
// the world's origin: locations are view positions and must not include its corner.
TEST(ViewObject, LocationsWithAndWithoutBorder) {
  qxtest::startWorld(300, 200);
  qx::WorldManager::getInstance().setView(qx::Box(Vector(17, 9), 60, 30));
  struct Case {
    qx::ViewObjectLocation location;
    const char* name;
    Vector bordered;
    Vector plain;
  };
  const Case cases[] = {
      {qx::TOP_LEFT, "top-left", Vector(10, 1), Vector(10, 0)},
      {qx::TOP_CENTER, "top-center", Vector(30, 1), Vector(30, 0)},
      {qx::TOP_RIGHT, "top-right", Vector(50, 1), Vector(50, 0)},
      {qx::CENTER_LEFT, "center-left", Vector(10, 15), Vector(10, 14)},
      {qx::CENTER_CENTER, "center-center", Vector(30, 15), Vector(30, 14)},
      {qx::CENTER_RIGHT, "center-right", Vector(50, 15), Vector(50, 14)},
      {qx::BOTTOM_LEFT, "bot-left", Vector(10, 28), Vector(10, 29)},
      {qx::BOTTOM_CENTER, "bot-center", Vector(30, 28), Vector(30, 29)},
      {qx::BOTTOM_RIGHT, "bot-right", Vector(50, 28), Vector(50, 29)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qx::locationToString(c.location), c.name);
    ViewObject view;
    view.setLocation(c.location);
    EXPECT_EQ(view.getPosition(), c.bordered);
    view.setBorder(false);
    EXPECT_EQ(view.getPosition(), c.plain);
    EXPECT_EQ(view.getLocation(), c.location);
    view.setBorder(true);
    EXPECT_EQ(view.getPosition(), c.bordered);
    // Placed without a border from the start.
    ViewObject plain;
    plain.setBorder(false);
    plain.setLocation(c.location);
    EXPECT_EQ(plain.getPosition(), c.plain);
  }
  EXPECT_EQ(qx::locationToString(qx::UNDEFINED_LOCATION), "unknown");
  EXPECT_EQ(qx::locationToString(static_cast<qx::ViewObjectLocation>(9)), "unknown");
}

TEST(ViewObject, ThirdsOfAnEightyColumnViewAreNotRounded) {
  qxtest::startWorld(80, 24);
  ViewObject view;
  view.setLocation(qx::BOTTOM_LEFT);
  EXPECT_FLOAT_EQ(view.getPosition().getX(), 80.0f / 6);
  EXPECT_FLOAT_EQ(view.getPosition().getY(), 22);
  view.setLocation(qx::BOTTOM_RIGHT);
  EXPECT_FLOAT_EQ(view.getPosition().getX(), 80.0f * 5 / 6);
  view.setLocation(qx::CENTER_CENTER);
  EXPECT_EQ(view.getPosition(), Vector(40, 12));
}

TEST(ViewObject, OutOfRangeLocationIsRefusedWithAWarning) {
  qxtest::startWorld(80, 24);
  qxtest::LogCapture capture;
  ViewObject view;
  view.setLocation(qx::BOTTOM_RIGHT);
  Vector before = view.getPosition();
  view.setModified(0);
  view.setLocation(static_cast<qx::ViewObjectLocation>(9));
  view.setLocation(qx::UNDEFINED_LOCATION);
  EXPECT_EQ(view.getPosition(), before);
  EXPECT_EQ(view.getLocation(), qx::BOTTOM_RIGHT);
  EXPECT_EQ(view.getModified(), 0u);
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "ViewObject::setLocation(): Warning! Location out of range (9). Ignored.",
                "ViewObject::setLocation(): Warning! Location out of range (-1). Ignored.",
            }));
}

TEST(ViewObject, SetPositionForgetsTheLocationUnlessNothingChanges) {
  qxtest::startWorld(80, 24);
  ViewObject view;
  view.setLocation(qx::BOTTOM_CENTER);
  view.setModified(0);
  EXPECT_EQ(view.setPosition(Vector(40, 22)), 0);  // where it already is
  EXPECT_EQ(view.getLocation(), qx::BOTTOM_CENTER);
  EXPECT_EQ(view.getModified(), 0u);

  EXPECT_EQ(view.setPosition(Vector(5, 7)), 0);
  EXPECT_EQ(view.getLocation(), qx::UNDEFINED_LOCATION);
  EXPECT_EQ(view.getModified(), qx::POSITION | qx::APPEARANCE);
  view.setBorder(false);  // no longer placed by location: stays
  EXPECT_EQ(view.getPosition(), Vector(5, 7));
  EXPECT_FALSE(view.getBorder());

  view.setLocation(qx::TOP_LEFT);  // and can be placed again
  EXPECT_EQ(view.getLocation(), qx::TOP_LEFT);
  EXPECT_EQ(view.getPosition(), Vector(80.0f / 6, 0));
}

// Each setter, given what the object holds, marks nothing; given something new, marks its bit.
TEST(ViewObject, SettersMarkTheirAttributeOnlyOnChange) {
  qxtest::startWorld(80, 24);
  struct Case {
    const char* name;
    std::function<void(ViewObject&)> same;
    std::function<void(ViewObject&)> change;
    std::function<bool(const ViewObject&)> changed;
    std::uint32_t bit;
  };
  const Case cases[] = {
      {"value", [](ViewObject& v) { v.setValue(0); }, [](ViewObject& v) { v.setValue(-3); },
       [](const ViewObject& v) { return v.getValue() == -3; }, qx::VALUE},
      {"label", [](ViewObject& v) { v.setViewString(""); },
       [](ViewObject& v) { v.setViewString("Score"); },
       [](const ViewObject& v) { return v.getViewString() == "Score"; }, qx::APPEARANCE},
      {"colour", [](ViewObject& v) { v.setColor(qx::WHITE); },
       [](ViewObject& v) { v.setColor(qx::RED); },
       [](const ViewObject& v) { return v.getColor() == qx::RED; }, qx::APPEARANCE},
      {"draw value", [](ViewObject& v) { v.setDrawValue(true); },
       [](ViewObject& v) { v.setDrawValue(false); },
       [](const ViewObject& v) { return !v.getDrawValue(); }, qx::APPEARANCE},
      // The border moves a placed object, so its position is marked as well.
      {"border", [](ViewObject& v) { v.setBorder(true); },
       [](ViewObject& v) { v.setBorder(false); },
       [](const ViewObject& v) { return !v.getBorder(); }, qx::APPEARANCE | qx::POSITION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewObject view;
    view.setModified(0);
    c.same(view);
    EXPECT_EQ(view.getModified(), 0u);
    c.change(view);
    EXPECT_TRUE(c.changed(view));
    EXPECT_EQ(view.getModified(), c.bit);
  }

  // setLocation marks even when the object is already there.
  ViewObject view;
  view.setModified(0);
  view.setLocation(qx::TOP_CENTER);
  EXPECT_EQ(view.getModified(), qx::APPEARANCE);
}

TEST(ViewObject, ViewEventsWithItsTagSetOrChangeTheValue) {
  qxtest::startWorld(80, 24);
  qx::WorldManager& world = qx::WorldManager::getInstance();
  ViewObject score;
  score.setViewString("Score");
  score.setValue(10);
  struct Case {
    const char* name;
    qx::EventView event;
    int handled;
    int value_after;
    std::uint32_t marked;
  };
  const Case cases[] = {
      {"set", qx::EventView("Score", 25, false), 1, 25, qx::VALUE},
      {"add", qx::EventView("Score", 5, true), 1, 30, qx::VALUE},
      {"take one", qx::EventView("Score", -1, true), 1, 29, qx::VALUE},
      {"other tag", qx::EventView("Time", 99, false), 0, 29, 0},
      {"tag differs in case", qx::EventView("score", 99, true), 0, 29, 0},
      {"set to what it shows", qx::EventView("Score", 29, false), 1, 29, 0},
      {"add nothing", qx::EventView("Score", 0, true), 1, 29, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    score.setModified(0);
    EXPECT_EQ(score.eventHandler(&c.event), c.handled);
    EXPECT_EQ(score.getValue(), c.value_after);
    EXPECT_EQ(score.getModified(), c.marked);
  }

  // Delivered by the world manager to every view object, each taking only its own tag.
  ViewObject time;
  time.setViewString("Time");
  qx::EventView tick("Time", -1, true);
  EXPECT_EQ(world.onEvent(&tick), 2);
  EXPECT_EQ(time.getValue(), -1);
  EXPECT_EQ(score.getValue(), 29);

  qx::EventStep step(3);  // not a view event: the object's handler, which ignores it
  EXPECT_EQ(score.eventHandler(&step), 0);
}

namespace {

// What the window shows now.
sf::Image windowPicture() {
  return qxtest::captureWindow(*qx::DisplayManager::getInstance().drawDirectly());
}

// Draws the characters of one row of a picture from column `from` to `to`, with the picture's
// top-left character at a view cell.
void drawRow(int column, int row, const std::string& text, size_t from, size_t to,
             qx::Color colour) {
  for (size_t j = from; j <= to; j++) {
    Vector cell(static_cast<float>(column + j), static_cast<float>(row));
    qx::DisplayManager::getInstance().drawCharacter(qx::viewToWorld(cell), text[j], colour);
  }
}

// The reference for what a view object draws: a picture of one row of text, or of three with
// the text framed. Drawn character by character in the order a view object draws (text, rule
// above, rule below, bars), since a cell's background covers the edges of glyphs drawn before.
void drawPicture(int column, int row, const std::vector<std::string>& rows, qx::Color colour) {
  if (rows.size() == 1) {
    drawRow(column, row, rows[0], 0, rows[0].size() - 1, colour);
    return;
  }
  const std::string& text = rows[1];
  size_t last = text.size() - 1;
  drawRow(column, row + 1, text, 1, last - 1, colour);
  drawRow(column, row, rows[0], 1, last - 1, colour);
  drawRow(column, row + 2, rows[2], 1, last - 1, colour);
  drawRow(column, row + 1, text, 0, 0, colour);
  drawRow(column, row + 1, text, last, last, colour);
}

}  // namespace

// A 48 x 20 view of 20 x 24 pixel cells, so that the sixths of the width are whole cells.
TEST(ViewObject, DrawsItsTextAndBorderInAWindow) {
  ASSERT_EQ(qxtest::startDisplay("window_horizontal_pixels:960,window_vertical_pixels:480,"
                                 "window_horizontal_chars:48,window_vertical_chars:20,"
                                 "font_scale:1,"),
            0);
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  qx::WorldManager& world = qx::WorldManager::getInstance();
  world.setBoundary(qx::Box(Vector(0, 0), 200, 100));  // room to scroll the view
  struct Case {
    const char* name;
    std::function<void(ViewObject&)> setUp;
    qx::Color colour;
    int column;  // the picture's top-left view cell
    int row;
    std::vector<std::string> picture;
  };
  const Case cases[] = {
      {"nothing set",
       [](ViewObject&) {},
       qx::WHITE,
       21,
       0,
       {" ---- ",  //
        "|  0 |",  //
        " ---- "}},
      {"label and value",
       [](ViewObject& v) {
         v.setViewString("Missiles Left");
         v.setValue(20);
         v.setColor(qx::RED);
         v.setLocation(qx::BOTTOM_CENTER);
       },
       qx::RED,
       14,
       17,
       {" ------------------ ",  //
        "| Missiles Left 20 |",  //
        " ------------------ "}},
      {"value without border",
       [](ViewObject& v) {
         v.setViewString("Time");
         v.setValue(-5);
         v.setColor(qx::CYAN);
         v.setBorder(false);
         v.setLocation(qx::TOP_RIGHT);
       },
       qx::CYAN,
       37,
       0,
       {"Time -5"}},
      {"border without value",
       [](ViewObject& v) {
         v.setViewString("Level");
         v.setDrawValue(false);
         v.setColor(qx::YELLOW);
         v.setLocation(qx::CENTER_LEFT);
       },
       qx::YELLOW,
       4,
       9,
       {" ------- ",  //
        "| Level |",  //
        " ------- "}},
      {"label alone",
       [](ViewObject& v) {
         v.setViewString("PAUSED");
         v.setDrawValue(false);
         v.setBorder(false);
         v.setColor(qx::GREEN);
         v.setLocation(qx::CENTER_CENTER);
       },
       qx::GREEN,
       21,
       9,
       {"PAUSED"}},
      {"after the view scrolled",
       [&world](ViewObject&) { world.setView(qx::Box(Vector(30, 12), 48, 20)); },
       qx::WHITE,
       21,
       0,
       {" ---- ",  //
        "|  0 |",  //
        " ---- "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewObject view;
    c.setUp(view);
    display.presentFrame();
    drawPicture(c.column, c.row, c.picture, c.colour);
    sf::Image want = windowPicture();
    display.presentFrame();
    EXPECT_EQ(view.draw(), 0);
    sf::Image got = windowPicture();
    EXPECT_EQ(qxtest::countDifferentPixels(want, got), 0);
  }
}

TEST(ViewObject, DrawReturnsTheSumOfItsDrawCalls) {
  ASSERT_EQ(qxtest::startDisplay("headless:true,"), 0);  // every draw call fails with -1
  ViewObject view;
  EXPECT_EQ(view.draw(), -5);  // the text, two rules and two bars
  view.setBorder(false);
  EXPECT_EQ(view.draw(), -1);  // the text alone
}
