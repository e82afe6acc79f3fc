// The game's own frames give the same picture whether the display composes them on the CPU or
// draws them into the window in batches.
#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/display/DisplayManager.h"
#include "engine/world/WorldManager.h"
#include "game/GameStart.h"
#include "game/LevelManager.h"
#include "game/MissileSilo.h"
#include "game/WinScreen.h"
#include "tests/game/GameHarness.h"
#include "tests/support/ReferenceCharacters.h"

namespace {

// Holds every animation on its current frame, so that drawing the world twice draws it alike.
void freezeAnimations() {
  qx::ObjectList everything = qx::WorldManager::getInstance().getAllObjects(true);
  for (qx::ObjectListIterator li(&everything); !li.isDone(); li.next()) {
    qx::Object* p_o = li.currentObject();
    qx::Animation frozen = p_o->getAnimation();
    frozen.setSlowdownCount(-1);
    p_o->setAnimation(frozen, false);
  }
}

long pixelsApartByMoreThanOne(const sf::Image& a, const sf::Image& b) {
  long n = 0;
  for (unsigned y = 0; y < a.getSize().y; y++) {
    for (unsigned x = 0; x < a.getSize().x; x++) {
      sf::Color p = a.getPixel(x, y);
      sf::Color q = b.getPixel(x, y);
      n += std::abs(p.r - q.r) > 1 || std::abs(p.g - q.g) > 1 || std::abs(p.b - q.b) > 1;
    }
  }
  return n;
}

// The world drawn as one frame, composed (compose_from 0) or in batches.
sf::Image drawnWith(int compose_from) {
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  display.setComposeFrom(compose_from);
  display.presentFrame();  // the choice takes effect from this frame
  qx::WorldManager::getInstance().draw();
  return qxtest::captureWindow(*display.drawDirectly());
}

}  // namespace

class GameFramesBothWays : public gametest::GameHarness,
                           public testing::WithParamInterface<const char*> {
 protected:
  void expectTheSamePicture() {
    freezeAnimations();
    sf::Image composed = drawnWith(0);
    sf::Image batched = drawnWith(1 << 30);
    EXPECT_LE(qxtest::countDifferentPixels(composed, batched), 1024 * 768 / 1000);
    // Characters agree within one level. Fireworks' tiny triangles still land differently on
    // a rare pixel (0 to 6 of the window's 786,432 in a run); no more than a handful may.
    EXPECT_LE(pixelsApartByMoreThanOne(composed, batched), 16);
    if (GetParam() != std::string("win screen")) {
      EXPECT_LE(qxtest::largestChannelDifference(composed, batched), 1);
    }
    // Something was drawn: not a blank window.
    sf::Color first = composed.getPixel(0, 0);
    long other = 0;
    for (unsigned y = 0; y < 768; y += 4)
      for (unsigned x = 0; x < 1024; x += 4) other += composed.getPixel(x, y) != first;
    EXPECT_GT(other, 200);
  }
};

TEST_P(GameFramesBothWays, AgreeWithinOneLevel) {
  ASSERT_NO_FATAL_FAILURE(start({.window = true}));
  std::string scene = GetParam();
  auto p_start = new GameStart;
  if (scene != "start screen") {
    p_start->start();
    mouse(qx::MOVED, qx::Mouse::UNDEFINED_MOUSE_BUTTON, qx::Vector(30, 15));
    mouse(qx::CLICKED, qx::Mouse::LEFT, qx::Vector(30, 15));
    frames(9);  // the missile climbs, with three puffs of trail
    ASSERT_EQ(count("missile"), 1);
  }
  if (scene == "win screen") {
    LevelManager& levels = LevelManager::getInstance();
    for (int i = 0; i < 4; i++) levels.nextLevel();
    new WinScreen;
    std::srand(3);  // the screen seeds from the clock; the same fireworks every run
    for (int i = 0; i < 160 && count("Particle") < 300; i++) frame();
    ASSERT_GE(count("Particle"), 300);  // fireworks under way
  }
  expectTheSamePicture();
}

INSTANTIATE_TEST_SUITE_P(Scenes, GameFramesBothWays,
                         testing::Values("start screen", "level 1", "win screen"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });
