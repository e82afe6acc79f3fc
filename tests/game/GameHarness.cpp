/*
 * Runs the engine's own singletons from inside a test. start() writes a configuration into a
 * temporary folder, names it in the environment and starts the managers. From then on the test
 * advances the game by hand, with step() and frame() drawing on one running step number, while
 * input and events go straight to the input and world managers. TearDown() stops the levels before
 * the engine they run on.
 */
#include "tests/game/GameHarness.h"

#include <unistd.h>
#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>

#include <algorithm>
#include <cstdlib>

#include "engine/core/GameManager.h"
#include "engine/core/LoopPacer.h"
#include "engine/core/engineParts.h"
#include "engine/events/InputManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/Sprite.h"
#include "engine/world/WorldManager.h"
#include "game/LevelManager.h"
#include "game/assets.h"
#include "tests/support/glDriver.h"

namespace gametest {

Listener::Listener(const std::vector<std::string>& types) {
  setType("Listener");
  setSolidness(qx::SPECTRAL);
  for (const std::string& type : types) registerInterest(type);
}

// Notes whatever arrives, whether or not its type was registered here. A subclass that overrides
// this must still call it, or count() misses events.
int Listener::eventHandler(const qx::Event* p_e) {
  heard.push_back(p_e->getType());
  return 0;
}

int Listener::count(const std::string& type) const {
  return static_cast<int>(std::count(heard.begin(), heard.end(), type));
}

// A failed ASSERT returns from this function only, so a test that must not go on wraps the call in
// ASSERT_NO_FATAL_FAILURE.
void GameHarness::start(Start setup) {
  m_config_dir = std::make_unique<qxtest::TempDir>();
  // Each entry ends in a comma, so the test's own can follow directly: by default the text is just
  // "headless:true,".
  std::string config =
      setup.window ? std::string("font_file:") + QX_FONT_FILE + "," : std::string("headless:true,");
  config += setup.config;
  setenv("QUORVEX_CONFIG", m_config_dir->write("qx-config.txt", config).c_str(), 1);
  // The assets are found relative to the working directory, as the game finds them.
  ASSERT_EQ(chdir(setup.assets ? QX_SOURCE_DIR : m_config_dir->path().c_str()), 0);
  // Before the window loads the driver (see glDriver.h).
  if (setup.window) qxtest::keepGlDriverLoaded();
  ASSERT_EQ(qx::GameManager::getInstance().startUp(), 0);
  if (setup.levels) {
    ASSERT_EQ(LevelManager::getInstance().startUp(), 0);
  }
  if (setup.assets) loadResources();
  // The result is dropped on purpose: the call moves the mark past the start-up lines, so a test's
  // first newLines() begins after them.
  newLines();
}

// Also runs when start() gave up halfway, hence the check before each shutdown.
void GameHarness::TearDown() {
  LevelManager& levels = LevelManager::getInstance();
  if (levels.isStarted()) levels.shutDown();
  qx::GameManager& game = qx::GameManager::getInstance();
  if (game.isStarted()) game.shutDown();
  unsetenv("QUORVEX_CONFIG");
}

void GameHarness::step() {
  qx::GameManager::getInstance().stepWorld(m_step_count++);
}

void GameHarness::steps(int n) {
  for (int i = 0; i < n; i++) step();
}

void GameHarness::frame() {
  qx::GameManager& game = qx::GameManager::getInstance();
  // As the loop does: a paused game is neither stepped nor updated.
  const bool steps = !game.isPaused();
  // A paused frame uses up no step number, so the numbers go on without a gap after the pause.
  if (steps) game.stepWorld(m_step_count++);
  const qx::EngineParts& parts = qx::engineParts();
  parts.frameTurns(steps);
  // Searching gets what the loop gives it in a frame that did no other work.
  parts.pathTurn(qx::LoopPacer(game.getFrameTime()).pathBudget(0));
}

void GameHarness::frames(int n) {
  for (int i = 0; i < n; i++) frame();
}

void GameHarness::key(qx::Keyboard::Key key, qx::EventKeyboardAction action) {
  qx::EventKeyboard event;
  event.setKey(key);
  event.setKeyboardAction(action);
  qx::InputManager::getInstance().onEvent(&event);
}

void GameHarness::mouse(qx::EventMouseAction action, qx::Mouse::Button button, qx::Vector where) {
  qx::EventMouse event;
  event.setMouseAction(action);
  event.setMouseButton(button);
  event.setMousePosition(where);
  qx::InputManager::getInstance().onEvent(&event);
}

void GameHarness::raise(const std::string& type) {
  qx::Event event;
  event.setType(type);
  qx::WorldManager::getInstance().onEvent(&event);
}

void GameHarness::remove(qx::Object* p_o) {
  qx::WorldManager::getInstance().markForDelete(p_o);
  // This is the whole world's update, so anything else already marked goes too; p_o must not be
  // used afterwards.
  qx::WorldManager::getInstance().update();
}

int GameHarness::count(const std::string& type) const {
  return qx::WorldManager::getInstance().objectsOfType(type).getCount();
}

int GameHarness::countAll(const std::string& type) const {
  qx::ObjectList all = qx::WorldManager::getInstance().getAllObjects(true);
  int n = 0;
  for (qx::ObjectListIterator li(&all); !li.isDone(); li.next())
    n += li.currentObject()->getType() == type;
  return n;
}

qx::Object* GameHarness::first(const std::string& type) const {
  qx::ObjectList list = qx::WorldManager::getInstance().objectsOfType(type);
  return list.isEmpty() ? nullptr : list[0];
}

std::string GameHarness::spriteOf(const qx::Object* p_o) {
  const qx::Sprite* p_sprite = p_o->getAnimation().getSprite();
  return p_sprite ? p_sprite->getLabel() : "";
}

// An unknown label or a sound without a player reads as not playing, so false alone does not prove
// the sound was loaded.
bool GameHarness::soundPlaying(const std::string& label) const {
  qx::Sound* p_sound = qx::ResourceManager::getInstance().getSound(label);
  return p_sound && p_sound->getPlayer() && p_sound->getPlayer()->getStatus() == sf::Sound::Playing;
}

bool GameHarness::musicPlaying(const std::string& label) const {
  qx::Music* p_music = qx::ResourceManager::getInstance().getMusic(label);
  return p_music && p_music->getStream() && p_music->getStream()->getStatus() == sf::Music::Playing;
}

std::vector<std::string> GameHarness::newLines() {
  std::vector<std::string> lines = m_log.lines();
  // With 5 lines seen and 8 in the log, this copies indexes 5 to 7; the min keeps the start within
  // a log that holds fewer lines than were seen.
  std::vector<std::string> fresh(
      lines.begin() + static_cast<long>(std::min(m_lines_seen, lines.size())), lines.end());
  m_lines_seen = lines.size();
  return fresh;
}

}  // namespace gametest
