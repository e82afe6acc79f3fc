// The game's asset manifest against the files in the repository.
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/core/LogManager.h"
#include "engine/resources/ResourceManager.h"
#include "game/assets.h"
#include "tests/support/LogCapture.h"

using qx::ResourceManager;

TEST(Assets, EveryAssetOfTheManifestLoadsWithoutAnErrorLine) {
  // The manifest names its files by relative paths such as 'sprites/...', so the working directory
  // decides whether they are found.
  ASSERT_EQ(chdir(QX_SOURCE_DIR), 0);
  ResourceManager& rm = ResourceManager::getInstance();
  ASSERT_EQ(rm.startUp(), 0);
  qxtest::LogCapture capture;
  loadResources();
  EXPECT_EQ(capture.lines(), std::vector<std::string>{});
  // The label lists below hold 19, 2 and 8 names, so counts and lookups together pin the manifest
  // exactly. A new asset changes a count here, a list, and the totals of the next test.
  EXPECT_EQ(rm.getSpriteCount(), 19);
  EXPECT_EQ(rm.getMusicCount(), 2);
  EXPECT_EQ(rm.getSoundCount(), 8);

  for (const char* label :
       {"silo", "missile", "missileNorth", "missileEast", "missileSouth", "missileWest",
        "missileNorthEast", "missileSouthEast", "missileSouthWest", "missileNorthWest", "target",
        "target-faster", "target-fastest", "explosion", "gameStart", "levelClear", "laserBlast",
        "gameover", "winScreen"}) {
    qx::Sprite* p_sprite = rm.getSprite(label);
    // A missing sprite ends the test here, before the pointer is used. The size checks further
    // down rely on this too.
    ASSERT_NE(p_sprite, nullptr) << label;
    EXPECT_GE(p_sprite->getFrameCount(), 1) << label;
  }
  for (const char* label : {"gameStart", "levelClear", "gameover", "winScreen"}) {
    EXPECT_LE(rm.getSprite(label)->getWidth(), 78) << label;  // full-screen pictures fit the window
    EXPECT_LE(rm.getSprite(label)->getHeight(), 20) << label;
  }
  int explosion_frames = rm.getSprite("explosion")->getFrameCount();
  EXPECT_GE(explosion_frames, 4);
  EXPECT_LE(explosion_frames, 8);
  EXPECT_NE(rm.getMusic("coreHum"), nullptr);
  EXPECT_NE(rm.getMusic("menuMusic"), nullptr);
  for (const char* label : {"coreLaserBlast", "gameOverBlast", "missileFired", "hitTarget",
                            "hitWall", "levelClear", "firework", "cheering"}) {
    EXPECT_NE(rm.getSound(label), nullptr) << label;
  }
  // Checked a second time to cover the lookups above. The lookup of an unknown label comes after
  // it, so nothing that might log can count here.
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(rm.getSprite("Silo"), nullptr);  // labels are exact
}

TEST(Assets, WithEveryFileAbsentEachFailureIsReportedOnce) {
  qxtest::TempDir empty;
  ASSERT_EQ(chdir(empty.path().c_str()), 0);
  ResourceManager& rm = ResourceManager::getInstance();
  ASSERT_EQ(rm.startUp(), 0);
  qxtest::LogCapture capture;
  loadResources();
  std::vector<std::string> lines = capture.lines();
  int sprite_failures = 0, music_failures = 0, sound_failures = 0;
  for (const std::string& line : lines) {
    // rfind() with position 0 can match only at the start of the line, so each comparison adds 1
    // for a line with this prefix and 0 otherwise.
    sprite_failures += line.rfind("RM::loadSprite(): Error! Cannot open file 'sprites/", 0) == 0;
    music_failures +=
        line.rfind("RM::loadmusic(): Error! Cannot load music from file 'sounds/", 0) == 0;
    sound_failures +=
        line.rfind("RM::loadSound(): Error! Cannot load sound from file 'sounds/", 0) == 0;
  }
  // One line per asset, 29 in all, shows that loading carries on after a failure instead of
  // stopping at the first.
  EXPECT_EQ(sprite_failures, 19);
  EXPECT_EQ(music_failures, 2);
  EXPECT_EQ(sound_failures, 8);
  EXPECT_EQ(rm.getSpriteCount() + rm.getMusicCount() + rm.getSoundCount(), 0);
}
