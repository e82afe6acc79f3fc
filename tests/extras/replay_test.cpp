// Recording a game and playing it back, in the engine alone: a small game whose walker goes by
// the arrow keys, jumps to clicks, wanders by the random numbers and scatters particles, with
// its "window" input handed to the input manager as SFML events at chosen frames. The game is
// recorded in a child process, as a game run before is, and played back in this one, which has
// made no object yet: ids, random numbers and input all come from the replay.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <SFML/Window/Event.hpp>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameManager.h"
#include "engine/core/utility.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"
#include "engine/events/EventStep.h"
#include "engine/events/InputManager.h"
#include "engine/extras/Replay.h"
#include "engine/extras/particles.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"

using qxtest::LogCapture;
using qxtest::TempDir;

namespace {

const int FRAMES = 60;
const int CHECK_EVERY = 5;

class Walker : public qx::Object {
 public:
  Walker() {
    setType("Walker");
    setPosition(qx::Vector(40, 12));
    registerInterest(qx::STEP_EVENT);
    registerInterest(qx::KEYBOARD_EVENT);
    registerInterest(qx::MOUSE_EVENT);
  }
  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() == qx::STEP_EVENT) {
      const float wander = static_cast<float>(qx::randomNumber() % 3 - 1) * 0.25f;
      setPosition(getPosition() + qx::Vector(0, wander));
      if (qx::randomNumber() % 10 == 0)
        qx::addParticleEffect(qx::SPARKS, getPosition(), 1, qx::RED);
      return 1;
    }
    if (p_e->getType() == qx::KEYBOARD_EVENT) {
      auto p_key = static_cast<const qx::EventKeyboard*>(p_e);
      if (p_key->getKeyboardAction() == qx::KEY_PRESSED &&
          p_key->getKey() == qx::Keyboard::RIGHTARROW)
        setVelocity(getVelocity() + qx::Vector(0.5f, 0));
      return 1;
    }
    auto p_mouse = static_cast<const qx::EventMouse*>(p_e);
    if (p_mouse->getMouseAction() == qx::CLICKED) setPosition(p_mouse->getMousePosition());
    return 1;
  }
};

// The window's input, as SFML events at the frames given, handed to the input manager as the
// window's would be; the game ends after FRAMES frames.
class Window : public qx::Object {
 public:
  explicit Window(std::map<int, std::vector<sf::Event>> input) : m_input(std::move(input)) {
    setType("Window");
    setVisible(false);
    setSolidness(qx::SPECTRAL);
    registerInterest(qx::STEP_EVENT);
  }
  int eventHandler(const qx::Event* p_e) override {
    const int frame = static_cast<const qx::EventStep*>(p_e)->getStepCount();
    for (const sf::Event& event : m_input[frame])
      qx::InputManager::getInstance().handleEvent(event);
    if (frame + 1 >= FRAMES) qx::GameManager::getInstance().setGameOver();
    return 1;
  }

 private:
  std::map<int, std::vector<sf::Event>> m_input;
};

sf::Event key(sf::Keyboard::Key code, bool pressed = true) {
  sf::Event event{};
  event.type = pressed ? sf::Event::KeyPressed : sf::Event::KeyReleased;
  event.key.code = code;
  return event;
}

sf::Event click(int x, int y) {
  sf::Event event{};
  event.type = sf::Event::MouseButtonPressed;
  event.mouseButton.button = sf::Mouse::Left;
  event.mouseButton.x = x;
  event.mouseButton.y = y;
  return event;
}

// What the player did: a few keys and two clicks (in pixels of the headless 1024 x 768 picture).
std::map<int, std::vector<sf::Event>> played() {
  return {{3, {key(sf::Keyboard::Right)}},
          {4, {key(sf::Keyboard::Right, false)}},
          {12, {click(128, 320), key(sf::Keyboard::Right)}},
          {30, {click(512, 64)}},
          {41, {key(sf::Keyboard::A)}}};
}

void startEngine(const TempDir& dir) {
  setenv("QUORVEX_CONFIG", dir.write("qx-config.txt", "headless:true,\nframe_time:0,\n").c_str(),
         1);
  ASSERT_EQ(qx::GameManager::getInstance().startUp(), 0);
}

// Records the game in a child process, as an earlier run of the program: true when it saved.
bool recordInChild(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    const int status = [&path] {
      TempDir dir;
      LogCapture capture(false);
      setenv("QUORVEX_CONFIG",
             dir.write("qx-config.txt", "headless:true,\nframe_time:0,\n").c_str(), 1);
      if (qx::GameManager::getInstance().startUp() != 0) return 2;
      qx::ReplayRecorder recorder(path, 7, {{"game", "walker"}}, 1234, CHECK_EVERY);
      new Walker;
      new Window(played());
      qx::GameManager::getInstance().run();
      const int saved = recorder.finish() == 0 ? 0 : 3;
      qx::GameManager::getInstance().shutDown();
      return saved;
    }();
    _exit(status);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Recorded {
  TempDir dir;
  std::string path = dir.path() + "/walker.qxr";
  qx::Replay replay;
};

void record(Recorded& recorded) {
  ASSERT_TRUE(recordInChild(recorded.path));
  std::string why;
  ASSERT_TRUE(qx::readReplayFile(recorded.path, &recorded.replay, &why)) << why;
}

// Plays `replay` in this process with the window's own input `window` (set aside while the
// replay plays, but for its Q): the steps the loop ran.
int play(qx::ReplayPlayer& player, std::map<int, std::vector<sf::Event>> window = {}) {
  player.start();
  new Walker;
  new Window(std::move(window));
  qx::GameManager::getInstance().run();
  return qx::GameManager::getInstance().getStepCount();
}

}  // namespace

TEST(Replay, TheRecordingKeepsTheInputTheSeedAndADigestEveryFewFrames) {
  Recorded recorded;
  ASSERT_NO_FATAL_FAILURE(record(recorded));
  const qx::Replay& replay = recorded.replay;
  EXPECT_EQ(replay.seed, 1234u);
  EXPECT_EQ(replay.assets, 7u);
  EXPECT_EQ(replay.frame_count, FRAMES);
  EXPECT_EQ(replay.first_id, 1);
  ASSERT_EQ(replay.checkpoints.size(), static_cast<size_t>(FRAMES / CHECK_EVERY));
  EXPECT_EQ(replay.checkpoints[1].frame, CHECK_EVERY);
  bool game_setting = false;
  for (const auto& [key, value] : replay.settings)
    game_setting |= key == "game" && value == "walker";
  EXPECT_TRUE(game_setting);
  // The window's events with their frames.
  std::vector<int> frames;
  for (const qx::ReplayFrame& frame : replay.frames) frames.push_back(frame.frame);
  EXPECT_EQ(frames, (std::vector<int>{3, 4, 12, 30, 41}));
  ASSERT_EQ(replay.frames[2].events.size(), 2u);
  const qx::ReplayEvent& first_click = replay.frames[2].events[0];
  EXPECT_EQ(first_click.kind, qx::ReplayEvent::MOUSE);
  EXPECT_EQ(first_click.action, qx::CLICKED);
  EXPECT_EQ(first_click.code, qx::Mouse::LEFT);
  EXPECT_FLOAT_EQ(first_click.x, 10);  // 128 pixels of 12.8-pixel cells
  EXPECT_FLOAT_EQ(first_click.y, 10);
  EXPECT_EQ(replay.frames[0].events[0].code, qx::Keyboard::RIGHTARROW);
}

TEST(Replay, PlayedBackTheGameMatchesEveryDigestAndEndsWhereTheRecordingEnded) {
  Recorded recorded;
  ASSERT_NO_FATAL_FAILURE(record(recorded));
  TempDir dir;
  LogCapture capture(false);
  ASSERT_NO_FATAL_FAILURE(startEngine(dir));
  qx::ReplayPlayer player;
  std::string why;
  ASSERT_EQ(player.load(recorded.path, 7, &why), 0) << why;
  EXPECT_EQ(player.setting("game"), "walker");
  // The window's own input is set aside: none of it reaches the walker.
  EXPECT_EQ(play(player, {{20, {click(0, 0), key(sf::Keyboard::Right)}}}), FRAMES);
  EXPECT_TRUE(player.isFinished());
  EXPECT_EQ(player.getDivergedAt(), -1) << player.getDivergence();
  EXPECT_EQ(player.getChecked(), FRAMES / CHECK_EVERY);
  EXPECT_TRUE(capture.has("Replay: played to its end, 60 frames; all 12 checks alike"));
  qx::GameManager::getInstance().shutDown();
}

TEST(Replay, OneEventChangedGoesAnotherWayAndTheFirstDifferenceIsNamed) {
  Recorded recorded;
  ASSERT_NO_FATAL_FAILURE(record(recorded));
  qx::Replay changed = recorded.replay;
  changed.frames[3].events[0].x += 3;  // the click of frame 30, three cells further right
  TempDir dir;
  LogCapture capture(false);
  ASSERT_NO_FATAL_FAILURE(startEngine(dir));
  qx::ReplayPlayer player;
  std::string why;
  ASSERT_EQ(player.use(changed, 7, &why), 0) << why;
  play(player);
  EXPECT_EQ(player.getDivergedAt(), 30);
  // The walker was the game's first object.
  EXPECT_EQ(player.getDivergence().rfind("object 1 (Walker", 0), 0u) << player.getDivergence();
  EXPECT_TRUE(
      capture.has("Replay: the game went another way at frame 30: " + player.getDivergence()));
  qx::GameManager::getInstance().shutDown();
}

TEST(Replay, TheWindowsQStopsThePlaying) {
  Recorded recorded;
  ASSERT_NO_FATAL_FAILURE(record(recorded));
  TempDir dir;
  LogCapture capture(false);
  ASSERT_NO_FATAL_FAILURE(startEngine(dir));
  qx::ReplayPlayer player;
  std::string why;
  ASSERT_EQ(player.load(recorded.path, 7, &why), 0) << why;
  EXPECT_EQ(play(player, {{9, {key(sf::Keyboard::Q)}}}), 10);
  EXPECT_FALSE(player.isFinished());
  EXPECT_TRUE(capture.has("Replay: stopped by the player at frame 9"));
  qx::GameManager::getInstance().shutDown();
}

TEST(Replay, AReplayThisProgramWouldPlayAnotherWayIsRefusedWithItsReason) {
  Recorded recorded;
  ASSERT_NO_FATAL_FAILURE(record(recorded));
  TempDir dir;
  LogCapture capture(false);
  ASSERT_NO_FATAL_FAILURE(startEngine(dir));
  struct Case {
    void (*change)(qx::Replay&);
    std::uint64_t assets;
    std::string why;
  };
  const Case cases[] = {
      {[](qx::Replay& r) { r.engine_version = "4.21"; }, 7,
       "the replay was recorded by engine version 4.21; this is version 4.22, which may play it "
       "another way"},
      {[](qx::Replay&) {}, 8,
       "the replay was recorded with other game assets (sprites or sounds "
       "differ)"},
      {[](qx::Replay& r) { r.settings[0].second = "100"; }, 7,
       "the replay was recorded with window_horizontal_chars 100; this configuration has 80"},
  };
  for (const Case& c : cases) {
    qx::Replay replay = recorded.replay;
    c.change(replay);
    qx::ReplayPlayer player;
    std::string why;
    EXPECT_EQ(player.use(replay, c.assets, &why), -1);
    EXPECT_EQ(why, c.why);
  }
  std::string why;
  qx::ReplayPlayer player;
  EXPECT_EQ(player.load(dir.path() + "/none.qxr", 7, &why), -1);
  EXPECT_FALSE(why.empty());
  qx::GameManager::getInstance().shutDown();
}
