// The autopilot plays as a player does: the only input that reaches the game while it plays is
// mouse moves and left clicks, and with them it clears a level.
#include <gtest/gtest.h>

#include "engine/events/EventMouse.h"
#include "game/Autopilot.h"
#include "game/GameStart.h"
#include "game/LevelManager.h"
#include "game/MissileSilo.h"
#include "tests/game/GameHarness.h"

namespace {

// Hears every keyboard and mouse event the input manager hands out, and tells apart those the
// autopilot was delivering.
class InputWitness : public gametest::Listener {
 public:
  explicit InputWitness(const Autopilot* p_pilot)
      : Listener({qx::KEYBOARD_EVENT, qx::MOUSE_EVENT}), m_p_pilot(p_pilot) {}
  int eventHandler(const qx::Event* p_e) override {
    if (!m_p_pilot->isDelivering()) foreign++;
    if (p_e->getType() == qx::MOUSE_EVENT) {
      auto p_mouse = static_cast<const qx::EventMouse*>(p_e);
      if (p_mouse->getMouseAction() == qx::MOVED) moves++;
      if (p_mouse->getMouseAction() == qx::CLICKED && p_mouse->getMouseButton() == qx::Mouse::LEFT)
        clicks++;
    }
    return Listener::eventHandler(p_e);
  }
  int foreign = 0;
  int moves = 0;
  int clicks = 0;

 private:
  const Autopilot* m_p_pilot;
};

}  // namespace

using AutopilotGame = gametest::GameHarness;

TEST_F(AutopilotGame, ClearsLevelOneWithMouseMovesAndClicksAlone) {
  ASSERT_NO_FATAL_FAILURE(start());
  auto p_start = new GameStart;
  p_start->start();
  auto p_pilot = new Autopilot;
  InputWitness witness(p_pilot);

  LevelManager& levels = LevelManager::getInstance();
  for (int i = 0; i < 1815 && levels.getCurrentLevel() == 0; i++) frame();

  EXPECT_EQ(levels.getCurrentLevel(), 1);  // level 2 began: level 1 was cleared
  EXPECT_EQ(witness.count(qx::KEYBOARD_EVENT), 0);
  EXPECT_EQ(witness.foreign, 0);  // nothing else sent input meanwhile
  EXPECT_EQ(witness.count(qx::MOUSE_EVENT), witness.moves + witness.clicks);
  EXPECT_EQ(witness.moves, p_pilot->getMovesSent());
  EXPECT_EQ(witness.clicks, p_pilot->getClicksSent());
  EXPECT_GE(witness.clicks, 1);
  auto p_silo = only<MissileSilo>("MissileSilo");
  ASSERT_NE(p_silo, nullptr);
  EXPECT_EQ(p_silo->getMissilesLeft(), MISSILES_PER_GAME - witness.clicks);
}
