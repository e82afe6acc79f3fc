/*
 * Checks how frames, sprites, animations and world objects build on each other: a sprite limits
 * and hands out frames, repeated draw() calls step an animation through them, and an object takes
 * its box from the animation. Tests that draw start a headless display first, so results show up
 * as return codes and index changes. Where messages matter, a LogCapture is created just before
 * the calls of interest, because its lines are compared as a whole list.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <limits>

#include "engine/core/LogManager.h"
#include "engine/resources/Animation.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/Sprite.h"
#include "engine/world/Object.h"
#include "tests/support/LogCapture.h"
#include "tests/support/display.h"
#include "tests/support/world.h"

using qx::Animation;
using qx::Frame;
using qx::Sprite;
using qx::Vector;

namespace {
// The capacity of 2 is used up by frames "a" and "b", so a draw on the second one has to wrap back
// to index 0.
Sprite twoFrames(int slowdown) {
  Sprite sprite(2);
  sprite.setWidth(1);
  sprite.setHeight(1);
  sprite.setSlowdown(slowdown);
  sprite.addFrame(Frame(1, 1, "a"));
  sprite.addFrame(Frame(1, 1, "b"));
  return sprite;
}
}  // namespace

TEST(Sprite, FixedCapacityAndFramesOutOfRange) {
  Sprite sprite(2);
  EXPECT_EQ(sprite.getColor(), qx::WHITE);
  EXPECT_EQ(sprite.getSlowdown(), 1);
  EXPECT_EQ(sprite.getTransparency(), 0);
  EXPECT_EQ(sprite.getLabel(), "[Undefined]");
  EXPECT_EQ(sprite.addFrame(Frame(2, 1, "ab")), 0);
  EXPECT_EQ(sprite.addFrame(Frame(2, 1, "cd")), 0);
  EXPECT_EQ(sprite.addFrame(Frame(2, 1, "ef")), -1);
  EXPECT_EQ(sprite.getFrameCount(), 2);
  EXPECT_EQ(sprite.getFrame(1).getString(), "cd");
  EXPECT_TRUE(sprite.getFrame(-1).getString().empty());
  EXPECT_TRUE(sprite.getFrame(2).getString().empty());
  EXPECT_EQ(Frame().draw(Vector(1, 1), qx::RED, 0), 0);  // the empty frame draws nothing

  // Capturing from here limits the log to the refused sprite. The single expected line also shows
  // that the failed addFrame() on it logs nothing.
  qxtest::LogCapture capture;
  Sprite refused(-1);
  EXPECT_EQ(refused.getMaxFrameCount(), 0);
  EXPECT_EQ(refused.addFrame(Frame(1, 1, "x")), -1);
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"Sprite::Sprite(): Error! Unable to allocate -1 frames."});
}

// The capacity is a limit, not storage: a sprite allowed two billion frames holds only those it
// was given.
TEST(Sprite, CapacityCostsNothingUntilFramesArrive) {
  auto peakMemoryKb = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  // ru_maxrss is a high-water mark, in kilobytes on Linux, so memory taken and released again
  // before the second reading still counts. The bound below is therefore 64 MiB of growth.
  long before = peakMemoryKb();
  qxtest::LogCapture capture;
  const int MOST = std::numeric_limits<int>::max();
  Sprite sprite(MOST);
  EXPECT_EQ(sprite.getMaxFrameCount(), MOST);
  for (const char* picture : {"ab", "cd", "ef"})
    EXPECT_EQ(sprite.addFrame(Frame(2, 1, picture)), 0);
  EXPECT_EQ(sprite.getFrameCount(), 3);
  EXPECT_EQ(sprite.getFrame(2).getString(), "ef");
  EXPECT_TRUE(sprite.getFrame(3).getString().empty());
  EXPECT_LT(peakMemoryKb() - before, 64 * 1024);
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Animation, SlowdownFreezingAndWrapping) {
  ASSERT_EQ(qxtest::startDisplay("headless:true,"), 0);
  Sprite sprite = twoFrames(3);
  sprite.setLabel("blink");
  Animation animation;
  EXPECT_EQ(animation.draw(Vector(1, 1)), 0);  // no sprite: nothing to draw
  animation.setSprite(&sprite);
  EXPECT_EQ(animation.getName(), "blink");
  std::vector<int> shown;
  // The index is noted before each draw. With a slowdown of 3, draws one to three show frame 0 and
  // the third moves on to 1; the sixth wraps, so the seventh entry is 0 again.
  for (int i = 0; i < 7; i++) {
    shown.push_back(animation.getIndex());
    animation.draw(Vector(1, 1));
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 1, 1, 1, 0}));

  animation.setIndex(1);
  // A count of -1 freezes the animation: five draws, more than the slowdown of 3, change neither
  // the index nor the count.
  animation.setSlowdownCount(-1);
  for (int i = 0; i < 5; i++) animation.draw(Vector(1, 1));
  EXPECT_EQ(animation.getIndex(), 1);
  EXPECT_EQ(animation.getSlowdownCount(), -1);

  Sprite fast = twoFrames(0);  // 0 acts as 1: a new frame every draw
  // The freeze does not survive these two setters, as the draws that follow advance again.
  animation.setSprite(&fast);
  animation.setIndex(5);  // beyond the frames: draws nothing, then wraps
  animation.draw(Vector(1, 1));
  EXPECT_EQ(animation.getIndex(), 0);
  animation.draw(Vector(1, 1));
  EXPECT_EQ(animation.getIndex(), 1);
  // Detaching the sprite also takes the index from 1 back to 0, as the toString() result shows.
  animation.setSprite(nullptr);
  EXPECT_EQ(animation.getName(), "[Undefined]");  // kept from the last sprite
  EXPECT_EQ(animation.toString(), "sprite [Undefined], frame_idx 0");
}

TEST(Animation, BoxFollowsTheSprite) {
  Animation animation;
  // Without a sprite the box is just under one cell, centred on the origin.
  EXPECT_EQ(animation.getBox(), qx::Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f));
  Sprite ship(1);
  ship.setWidth(5);
  ship.setHeight(3);
  ship.setLabel("ship");
  animation.setSprite(&ship);
  // The sprite holds no frames, yet index 2 is stored as given; setIndex() does no range check.
  // The box depends only on width and height: half of 5 and 3 gives the corner (-2.5, -1.5).
  animation.setIndex(2);
  EXPECT_EQ(animation.getBox(), qx::Box(Vector(-2.5f, -1.5f), 5, 3));
  EXPECT_EQ(animation.toString(), "sprite ship, frame_idx 2");
}

TEST(Sprite, HeadlessDrawingFailsUnlessEverythingIsTransparent) {
  ASSERT_EQ(qxtest::startDisplay("headless:true,"), 0);
  EXPECT_EQ(Frame(2, 1, "ab").draw(Vector(1, 1), qx::RED, 0), -1);
  // Each '#' matches the transparent character and is skipped, so nothing needs the missing window
  // and the result is 0 rather than -1.
  EXPECT_EQ(Frame(2, 1, "##").draw(Vector(1, 1), qx::RED, '#'), 0);
}

TEST(ObjectSprite, SetSpriteTakesTheSizeAndRefusesUnknownLabels) {
  qxtest::startWorld();
  qx::ResourceManager& rm = qx::ResourceManager::getInstance();
  rm.startUp();
  qxtest::TempDir dir;
  // The 5 and 3 in the header match the picture's three rows of five characters and come back as
  // the box size below.
  ASSERT_EQ(
      rm.loadSprite(dir.write("ship.txt", "1\n5\n3\n2\ncyan\n/---\\\n|   |\n\\---/\n"), "ship"), 0);
  qx::Object o;
  qxtest::LogCapture capture;
  EXPECT_EQ(o.setSprite("ship"), 0);
  EXPECT_EQ(o.getBox(), qx::Box(Vector(-2.5f, -1.5f), 5, 3));
  EXPECT_EQ(o.getAnimation().getName(), "ship");
  // Labels are case sensitive. A failed lookup leaves the earlier animation and box in place, and
  // both the manager and the object log a warning, in that order.
  EXPECT_EQ(o.setSprite("Ship"), -1);
  EXPECT_EQ(o.getAnimation().getName(), "ship");
  EXPECT_EQ(o.getBox(), qx::Box(Vector(-2.5f, -1.5f), 5, 3));
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"RM::getSprite(): Warning! Sprite 'Ship' not found.",
                                      "Object::setSprite(): Warning! Sprite 'Ship' not found"}));

  // Clearing the flags left by setSprite() lets the next check see just what setAnimation() marks.
  // Passing false keeps the 5 by 3 box; the default call replaces it with that of an empty
  // animation.
  o.setModified(0);
  o.setAnimation(Animation(), false);
  EXPECT_EQ(o.getModified(), static_cast<unsigned>(qx::ANIMATION));
  EXPECT_EQ(o.getBox(), qx::Box(Vector(-2.5f, -1.5f), 5, 3));
  o.setAnimation(Animation());
  EXPECT_EQ(o.getBox(), qx::Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f));
}
