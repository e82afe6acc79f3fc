// The screens around play: the start screen, the level-clear screen between levels, the
// game-over object with its flashing background, and the win screen.
#include <SFML/Audio/Music.hpp>
#include <SFML/Graphics/Color.hpp>

#include <algorithm>

#include "engine/core/GameManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventCollision.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/Sprite.h"
#include "engine/world/WorldManager.h"
#include "game/EventLevelClear.h"
#include "game/GameOver.h"
#include "game/GameStart.h"
#include "game/LevelClearScreen.h"
#include "game/LevelManager.h"
#include "game/MissileSilo.h"
#include "game/WinScreen.h"
#include "tests/game/GameHarness.h"
#include "tests/support/Probe.h"

using qx::Vector;

namespace {

class Screens : public gametest::GameHarness {
 protected:
  void SetUp() override { start(); }
  qx::GameManager& game = qx::GameManager::getInstance();
};

TEST_F(Screens, PStartsExactlyOneGame) {
  auto p_start = new GameStart;
  EXPECT_EQ(p_start->getType(), "GameStart");
  EXPECT_EQ(spriteOf(p_start), "gameStart");
  EXPECT_EQ(p_start->getLocation(), qx::CENTER_CENTER);
  EXPECT_EQ(p_start->getSolidness(), qx::SPECTRAL);
  EXPECT_TRUE(musicPlaying("menuMusic"));

  key(qx::Keyboard::P, qx::KEY_PRESSED);
  key(qx::Keyboard::P, qx::KEY_DOWN);  // the key's repeat finds the start screen inactive
  key(qx::Keyboard::P, qx::KEY_RELEASED);
  frame();
  EXPECT_EQ(count("MissileSilo"), 1);
  EXPECT_EQ(count("Reticle"), 1);
  EXPECT_EQ(count("missileCount"), 2);
  ASSERT_EQ(count("target"), 1);
  EXPECT_EQ(first("target")->getPosition(), Vector(40, 3));
  EXPECT_EQ(count("Wall"), 2);
  EXPECT_EQ(count("GameStart"), 0);
  EXPECT_EQ(countAll("GameStart"), 1);
  EXPECT_FALSE(p_start->isActive());
  EXPECT_EQ(qx::ResourceManager::getInstance().getMusic("menuMusic")->getStatus(),
            qx::Music::Status::PAUSED);
  EXPECT_TRUE(musicPlaying("coreHum"));
  EXPECT_FALSE(game.getGameOver());
}

TEST_F(Screens, QOnTheStartScreenQuits) {
  new GameStart;
  for (qx::EventKeyboardAction action : {qx::KEY_PRESSED, qx::KEY_RELEASED}) {
    game.setGameOver(false);
    key(qx::Keyboard::Q, action);
    EXPECT_TRUE(game.getGameOver()) << action;
  }
  EXPECT_EQ(count("MissileSilo"), 0);
}

// The screen shows for 132 steps. In the step it goes, the next level begins before
// "levelClear" reaches the silo, which held fire since the hit.
TEST_F(Screens, LevelClearStartsTheNextLevelBeforeTellingTheSilo) {
  // Registered before the silo, it hears "levelClear" first.
  auto p_watch = new qxtest::Probe("watch", Vector(0, 0), qx::SPECTRAL);
  p_watch->registerInterest(LEVEL_CLEAR_EVENT);
  int targets_then = -1;
  bool silo_held_then = false;
  p_watch->react = [&](const qx::Event*) {
    targets_then = count("target");
    silo_held_then = only<MissileSilo>("MissileSilo")->isHoldingFire();
  };

  (new GameStart)->start();
  auto p_silo = only<MissileSilo>("MissileSilo");
  mouse(qx::CLICKED, qx::Mouse::LEFT, Vector(40, 3));
  qx::Object* p_missile = first("missile");
  ASSERT_NE(p_missile, nullptr);
  qx::EventCollision hit(p_missile, first("target"), Vector(40, 3));
  p_missile->eventHandler(&hit);
  ASSERT_EQ(count("LevelClearScreen"), 1);
  auto p_screen = only<LevelClearScreen>("LevelClearScreen");
  EXPECT_EQ(spriteOf(p_screen), "levelClear");
  EXPECT_EQ(p_screen->getPosition(), Vector(40, 12));
  EXPECT_EQ(p_screen->getLocation(), qx::UNDEFINED_LOCATION);

  frames(131);
  EXPECT_EQ(count("LevelClearScreen"), 1);
  EXPECT_EQ(count("target"), 0);
  EXPECT_TRUE(p_silo->isHoldingFire());
  EXPECT_FALSE(musicPlaying("coreHum"));
  frame();
  EXPECT_EQ(count("LevelClearScreen"), 0);
  EXPECT_EQ(LevelManager::getInstance().getCurrentLevel(), 1);
  EXPECT_EQ(targets_then, 1);
  EXPECT_TRUE(silo_held_then);
  EXPECT_FALSE(p_silo->isHoldingFire());
  ASSERT_EQ(count("target"), 1);
  EXPECT_EQ(first("target")->getPosition(), Vector(3, 2));
  EXPECT_EQ(count("Wall"), 8);
  EXPECT_TRUE(soundPlaying("levelClear"));
  EXPECT_TRUE(musicPlaying("coreHum"));
}

// Its picture plays once (frames times slowdown steps); then a new start screen comes.
TEST_F(Screens, GameOverLastsItsPictureThenTheStartScreenReturns) {
  const qx::Sprite* p_sprite = qx::ResourceManager::getInstance().getSprite("gameover");
  int lifetime = p_sprite->getFrameCount() * p_sprite->getSlowdown();
  ASSERT_GT(lifetime, 30);
  auto p_over = new GameOver;
  EXPECT_EQ(p_over->getType(), "gameOver");
  EXPECT_EQ(p_over->getTimeToLive(), lifetime);
  EXPECT_EQ(p_over->getPosition(), Vector(40, 12));
  EXPECT_TRUE(soundPlaying("gameOverBlast"));

  frames(30);
  EXPECT_EQ(p_over->getFlashesLeft(), 0);
  frames(lifetime - 30);
  EXPECT_EQ(count("gameOver"), 1);
  EXPECT_EQ(count("GameStart"), 0);
  frame();
  EXPECT_EQ(count("gameOver"), 0);
  EXPECT_EQ(count("GameStart"), 1);
  EXPECT_TRUE(musicPlaying("menuMusic"));
}

TEST_F(Screens, TheWinScreenEndsTheGameAfter264StepsOrOnQ) {
  auto p_win = new WinScreen;
  EXPECT_EQ(p_win->getType(), "WinScreen");
  EXPECT_EQ(spriteOf(p_win), "winScreen");
  EXPECT_EQ(p_win->getLocation(), qx::CENTER_CENTER);
  EXPECT_TRUE(soundPlaying("cheering"));
  key(qx::Keyboard::SPACE, qx::KEY_PRESSED);
  EXPECT_FALSE(game.getGameOver());
  key(qx::Keyboard::Q, qx::KEY_RELEASED);
  EXPECT_TRUE(game.getGameOver());
  remove(p_win);
  game.setGameOver(false);

  p_win = new WinScreen;
  int celebrating = 0;  // explosions and sparks seen while the countdown is 100 or more
  for (int s = 1; s <= 263; s++) {
    frame();
    ASSERT_FALSE(game.getGameOver()) << s;
    if (s <= 164) celebrating = std::max(celebrating, count("Explosion") + count("Particle"));
    // The last explosions go 8 steps after the celebration; then the screen is quiet.
    if (s >= 164 + 8) {
      ASSERT_EQ(count("Explosion"), 0) << s;
    }
  }
  EXPECT_GT(celebrating, 0);
  frame();
  EXPECT_TRUE(game.getGameOver());
}

using ScreensWithoutAssets = gametest::GameHarness;

TEST_F(ScreensWithoutAssets, AGameOverWithoutItsPictureGoesAtOnce) {
  ASSERT_NO_FATAL_FAILURE(start({.assets = false, .levels = true}));
  auto p_over = new GameOver;
  EXPECT_EQ(p_over->getTimeToLive(), 0);
  frame();
  EXPECT_EQ(count("gameOver"), 0);
  EXPECT_EQ(count("GameStart"), 1);
}

// The background as the window shows it; only a real window keeps a background colour.
class ScreensInAWindow : public gametest::GameHarness {};

sf::Color background() {
  return qx::DisplayManager::getInstance().getBackgroundColor();
}

// White on the 3rd step, black on the 6th, and so on: five flashes ending black on the 30th.
TEST_F(ScreensInAWindow, GameOverFlashesTheBackgroundFiveTimes) {
  ASSERT_NO_FATAL_FAILURE(start({.assets = true, .levels = false, .window = true}));
  ASSERT_TRUE(qx::DisplayManager::getInstance().hasWindow());
  ASSERT_EQ(background(), sf::Color::Black);
  new GameOver;
  for (int s = 1; s <= 40; s++) {
    frame();
    bool white = s < 30 && (s / 3) % 2 == 1;
    EXPECT_EQ(background(), white ? sf::Color::White : sf::Color::Black) << "step " << s;
  }
}

}  // namespace
