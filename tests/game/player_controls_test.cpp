// The player's keys: pausing a game and going on, the keys' help, the sound's volume and mute,
// and the sound settings kept between runs.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameManager.h"
#include "engine/core/utility.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/WorldManager.h"
#include "game/DemoDirector.h"
#include "game/GameStart.h"
#include "game/PlayerControls.h"
#include "game/SoundSettings.h"
#include "game/TimerView.h"
#include "game/typeNames.h"
#include "tests/game/GameHarness.h"

using qx::Vector;

namespace {

class Controls : public gametest::GameHarness {
 protected:
  void SetUp() override { start(); }

  // Every object's type and position: what a picture of the world would show.
  std::vector<std::pair<std::string, Vector>> world() const {
    std::vector<std::pair<std::string, Vector>> objects;
    qx::ObjectList all = qx::WorldManager::getInstance().getAllObjects();
    for (int i = 0; i < all.getCount(); i++)
      objects.emplace_back(all[i]->getType(), all[i]->getPosition());
    return objects;
  }
  void press(qx::Keyboard::Key k) { key(k, qx::KEY_PRESSED); }
  // Frames stepped until the target's laser is out; -1 when it never comes.
  int steppedFramesToLaser() {
    int stepped = 0;
    for (int n = 0; n < 3000; n++) {
      stepped += !game.isPaused();
      frame();
      if (count(LASER_BLAST_TYPE) > 0) return stepped;
    }
    return -1;
  }
  qx::GameManager& game = qx::GameManager::getInstance();
  qx::ResourceManager& resources = qx::ResourceManager::getInstance();
};

}  // namespace

// A paused game stands still: no steps reach it (the timer, the target's countdown), nothing
// moves, a click fires nothing; going on, the laser fires after as many stepped frames as in a
// game never paused.
TEST_F(Controls, APausedGameHoldsStillAndItsLaserComesAtTheSameStep) {
  new GameStart;
  new PlayerControls("");
  press(qx::Keyboard::P);
  frame();
  ASSERT_EQ(count(SILO_TYPE), 1);
  EXPECT_FALSE(game.isPaused()) << "the P that starts a game does not pause it";
  const int unpaused = steppedFramesToLaser();
  ASSERT_GT(unpaused, 100);

  // The lost game goes back to the start screen; the next one is paused on the way.
  for (int n = 0; n < 1000 && count(GAME_START_TYPE) == 0; n++) frame();
  ASSERT_EQ(count(GAME_START_TYPE), 1);
  press(qx::Keyboard::P);
  frame();
  frames(50);
  press(qx::Keyboard::ESCAPE);
  frame();
  ASSERT_TRUE(game.isPaused());
  const auto before = world();
  TimerView* p_timer = nullptr;
  qx::ObjectList views = qx::WorldManager::getInstance().objectsOfType(HUD_VIEW_TYPE);
  for (int i = 0; i < views.getCount(); i++)
    if (auto* p_view = dynamic_cast<TimerView*>(views[i])) p_timer = p_view;
  ASSERT_NE(p_timer, nullptr);
  const int timer_before = p_timer->getStepsLeft();
  moveMouse(Vector(10, 5));
  mouse(qx::CLICKED, qx::Mouse::LEFT, Vector(10, 5));
  frames(200);
  EXPECT_EQ(world(), before);
  EXPECT_EQ(count(MISSILE_TYPE), 0);
  EXPECT_EQ(p_timer->getStepsLeft(), timer_before);
  press(qx::Keyboard::ESCAPE);
  EXPECT_FALSE(game.isPaused());
  EXPECT_EQ(50 + steppedFramesToLaser(), unpaused);
}

// Only a game the player plays pauses: on the start screen H shows the keys and Escape puts
// them away; the autopilot's demo goes on (its director ends it at any key, as before).
TEST_F(Controls, OnlyThePlayersGamePauses) {
  new GameStart;
  auto* p_controls = new PlayerControls("");
  frame();
  press(qx::Keyboard::ESCAPE);
  frame();
  EXPECT_FALSE(game.isPaused());
  press(qx::Keyboard::H);
  EXPECT_TRUE(p_controls->isShowingKeys());
  press(qx::Keyboard::ESCAPE);
  EXPECT_FALSE(p_controls->isShowingKeys());
  EXPECT_FALSE(game.isPaused());

  // In play, F1 pauses with the keys shown, and goes on again.
  press(qx::Keyboard::P);
  frame();
  press(qx::Keyboard::F1);
  EXPECT_TRUE(game.isPaused());
  EXPECT_TRUE(p_controls->isShowingKeys());
  press(qx::Keyboard::F1);
  EXPECT_FALSE(game.isPaused());
  EXPECT_FALSE(p_controls->isShowingKeys());
}

TEST_F(Controls, TheDemoIsNotPaused) {
  new GameStart;
  new PlayerControls("");
  auto* p_director = new DemoDirector(true, DEFAULT_IDLE_STEPS);
  for (int n = 0; n < 10 && count(SILO_TYPE) == 0; n++) frame();
  ASSERT_TRUE(p_director->isPlaying());
  press(qx::Keyboard::ESCAPE);
  frame();
  EXPECT_FALSE(game.isPaused());
}

// M and - / + (or =) set the whole game's volume in steps of 10 %, kept in the player's folder
// and found there by the next run; a damaged file gives the defaults, a folder that cannot be
// written keeps them for the run, with one line however often they change.
TEST_F(Controls, TheVolumeAndMuteAreKeptBetweenRuns) {
  qxtest::TempDir dir;
  {
    PlayerControls controls(dir.path());
    EXPECT_EQ(resources.getVolume(), 100);
    struct Step {
      qx::Keyboard::Key key;
      float volume;
    };
    for (const Step& s : {Step{qx::Keyboard::HYPHEN, 90}, Step{qx::Keyboard::MINUS, 80},
                          Step{qx::Keyboard::HYPHEN, 70}, Step{qx::Keyboard::PLUS, 80},
                          Step{qx::Keyboard::EQUAL, 90}, Step{qx::Keyboard::HYPHEN, 80},
                          Step{qx::Keyboard::M, 0}}) {
      press(s.key);
      EXPECT_EQ(resources.getVolume(), s.volume) << qx::keyToString(s.key);
    }
  }
  SoundSettings kept(dir.path());
  kept.load();
  EXPECT_EQ(kept.getVolume(), 80);
  EXPECT_TRUE(kept.isMuted());
  resources.setVolume(100);
  PlayerControls next_run(dir.path());
  EXPECT_EQ(resources.getVolume(), 0);  // muted, at 80 % once unmuted
  press(qx::Keyboard::M);
  EXPECT_EQ(resources.getVolume(), 80);

  newLines();
  dir.write(SOUND_SETTINGS_FILE, "halvorn sound 1\nvolume loud\n");
  SoundSettings damaged(dir.path());
  damaged.load();
  EXPECT_EQ(damaged.getLoudness(), 100);
  EXPECT_EQ(newLines().size(), 1u);

  // A "folder" below a plain file cannot be made.
  SoundSettings unwritable(dir.write("plain", "") + "/halvorn");
  unwritable.setVolume(30);
  EXPECT_FALSE(unwritable.save());
  EXPECT_FALSE(unwritable.save());
  EXPECT_EQ(newLines().size(), 1u);
}
