// A whole world copied through records: objects of every kind (sprites with frames chosen,
// shapes, paths, interests, hidden and inactive ones, view objects) are drawn, written, deleted,
// and read into new objects of the same kinds, which must draw the same picture to the pixel.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display/DisplayManager.h"
#include "engine/extras/ViewObject.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReferenceCharacters.h"
#include "tests/support/display.h"

using qx::Object;
using qx::Vector;
using qx::ViewObject;

namespace {

// The frame the display is about to show, through a file as a game would save it.
sf::Image savedFrame(const qxtest::TempDir& dir, const std::string& name) {
  std::string file = dir.path() + "/" + name + ".png";
  EXPECT_EQ(qx::DisplayManager::getInstance().saveFrame(file), 0);
  sf::Image image;
  EXPECT_TRUE(image.loadFromFile(file));
  return image;
}

sf::Image drawWorld(const qxtest::TempDir& dir, const std::string& name) {
  qx::DisplayManager::getInstance().presentFrame();
  qx::WorldManager::getInstance().draw();
  return savedFrame(dir, name);
}

qx::Shape shapeOf(qx::ShapeType type, float size, qx::Color colour) {
  qx::Shape shape;
  shape.setType(type);
  shape.setSize(size);
  shape.setColor(colour);
  return shape;
}

Object* withSprite(const std::string& label, Vector where, int altitude, int index = 0) {
  auto* p_o = new Object;
  p_o->setSprite(label);
  qx::Animation animation = p_o->getAnimation();
  animation.setIndex(index);
  p_o->setAnimation(animation, false);
  p_o->setPosition(where);
  p_o->setAltitude(altitude);
  return p_o;
}

// How to make one object of the world as the game would, and a blank one of its kind.
struct Kind {
  std::function<Object*()> make;
  std::function<Object*()> blank;
};

Object* blankObject() {
  return new Object;
}
Object* blankView() {
  return new ViewObject;
}

std::vector<Kind> world() {
  return {
      {[] { return withSprite("ship", Vector(5, 4), 2, 1); }, blankObject},
      {[] { return withSprite("tree", Vector(6, 5), 3); }, blankObject},  // over the ship
      {[] {
         auto* p_o = new Object;
         p_o->setShape(shapeOf(qx::CIRCLE, 8, qx::BLUE));
         p_o->setPosition(Vector(20, 10));
         p_o->setSolidness(qx::SOFT);
         return p_o;
       },
       blankObject},
      {[] {
         Object* p_o = withSprite("tree", Vector(30, 6), 1);
         p_o->setShape(shapeOf(qx::SQUARE, 6, qx::YELLOW));
         p_o->registerInterest("qx-step");
         p_o->registerInterest("boom");
         p_o->setPath(qx::Path({Vector(32, 6), Vector(35, 8)}));
         p_o->setSpeed(0.25f);
         p_o->setFollowPath(true);
         p_o->setAvoidCollisions(true);
         return p_o;
       },
       blankObject},
      {[] {
         auto* p_o = new Object;
         p_o->setShape(shapeOf(qx::TRIANGLE, 10, qx::MAGENTA));
         p_o->setPosition(Vector(35, 15));
         p_o->setAltitude(0);
         p_o->setSolidness(qx::SPECTRAL);
         return p_o;
       },
       blankObject},
      {[] {
         Object* p_o = withSprite("ship", Vector(12, 12), 2);
         p_o->setVisible(false);
         return p_o;
       },
       blankObject},
      {[] {
         Object* p_o = withSprite("tree", Vector(15, 15), 2);
         p_o->setActive(false);
         return p_o;
       },
       blankObject},
      {[] {
         auto* p_v = new ViewObject;
         p_v->setViewString("Score");
         p_v->setValue(12);
         p_v->setColor(qx::RED);
         p_v->setLocation(qx::BOTTOM_LEFT);
         return p_v;
       },
       blankView},
      {[] {
         auto* p_v = new ViewObject;
         p_v->setViewString("Time");
         p_v->setValue(-5);
         p_v->setBorder(false);
         p_v->setColor(qx::YELLOW);
         p_v->setPosition(Vector(25, 1));
         return p_v;
       },
       blankView},
  };
}

}  // namespace

TEST(WorldRecord, NewObjectsReadFromTheRecordsDrawTheSamePicture) {
  qxtest::LogCapture capture;
  ASSERT_EQ(
      qxtest::startDisplay("window_horizontal_pixels:640,window_vertical_pixels:480,"
                           "window_horizontal_chars:40,window_vertical_chars:20,font_scale:1,"),
      0);
  qxtest::TempDir dir;
  qx::ResourceManager& resources = qx::ResourceManager::getInstance();
  ASSERT_EQ(resources.startUp(), 0);
  // Two frames that differ, shown for four draws each, so that the frame chosen shows.
  ASSERT_EQ(
      resources.loadSprite(dir.write("ship.txt", "2\n3\n2\n4\nred\nabc\ndef\nABC\nDEF\n"), "ship"),
      0);
  ASSERT_EQ(
      resources.loadSprite(dir.write("tree.txt", "1\n3\n3\n1\ngreen\n ^ \n^^^\n | \n"), "tree"), 0);
  qx::WorldManager& world_manager = qx::WorldManager::getInstance();
  sf::Image blank = drawWorld(dir, "blank");

  std::vector<Kind> kinds = world();
  std::vector<Object*> originals;
  for (const Kind& kind : kinds) originals.push_back(kind.make());
  sf::Image before = drawWorld(dir, "before");
  // Something of every visible kind was drawn, or the comparison below would prove nothing.
  ASSERT_GT(qxtest::countDifferentPixels(blank, before), 2000);

  std::vector<std::string> records;
  for (Object* p_o : originals) {
    std::stringstream stream;
    EXPECT_EQ(p_o->serialize(stream, 0), 0);
    records.push_back(stream.str());
    delete p_o;
  }
  ASSERT_EQ(world_manager.getAllObjects(true).getCount(), 0);

  std::vector<Object*> copies;
  for (size_t i = 0; i < kinds.size(); i++) {
    copies.push_back(kinds[i].blank());
    std::stringstream stream(records[i]);
    EXPECT_EQ(copies.back()->deserialize(stream, nullptr), 0) << "object " << i;
  }
  sf::Image after = drawWorld(dir, "after");
  EXPECT_EQ(qxtest::countDifferentPixels(before, after), 0);

  // Reading reported nothing wrong (the view object placed directly has no location to set).
  for (const std::string& line : capture.lines()) {
    EXPECT_EQ(line.find("deserialize"), std::string::npos) << line;
  }
  world_manager.shutDown();
  resources.shutDown();
}
