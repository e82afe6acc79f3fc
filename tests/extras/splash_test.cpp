// The splash screen: its two objects as built, its timeline in the game loop, the ways it ends,
// and what it shows in a real window.
#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventStep.h"
#include "engine/events/EventView.h"
#include "engine/events/InputManager.h"
#include "engine/extras/Splash.h"
#include "engine/extras/SplashQuorvex.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/Sprite.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReferenceCharacters.h"
#include "tests/support/glDriver.h"
#include "tests/support/world.h"

using qx::Vector;
using qxtest::LogCapture;

namespace {

// Points the configuration at a file of a test's own for as long as it lives.
class ConfigFile {
 public:
  explicit ConfigFile(const std::string& text) {
    setenv("QUORVEX_CONFIG", m_dir.write("qx-config.txt", text).c_str(), 1);
  }
  ~ConfigFile() { unsetenv("QUORVEX_CONFIG"); }

 private:
  qxtest::TempDir m_dir;
};

// The one live object of a type, or null.
qx::Object* find(const std::string& type) {
  qx::ObjectList list = qx::WorldManager::getInstance().objectsOfType(type);
  if (list.getCount() != 1) return nullptr;
  qx::ObjectListIterator li(&list);
  return li.currentObject();
}

// How an object of the splash looked at the end of a frame.
struct Seen {
  bool present = false;
  Vector position;
  Vector velocity;
  int frame_index = 0;
  int width = 0;
  int height = 0;
  qx::Color colour = qx::BLACK;
};

Seen look(const std::string& type) {
  Seen seen;
  qx::Object* p_o = find(type);
  if (!p_o) return seen;
  seen.present = true;
  seen.position = p_o->getPosition();
  seen.velocity = p_o->getVelocity();
  qx::Animation animation = p_o->getAnimation();
  seen.frame_index = animation.getIndex();
  if (const qx::Sprite* p_sprite = animation.getSprite()) {
    seen.width = p_sprite->getWidth();
    seen.height = p_sprite->getHeight();
    seen.colour = p_sprite->getColor();
  }
  return seen;
}

// Sits in the world beside the splash. It runs `on_step` at the start of each frame, before
// the splash's objects get the step (it registers first), and notes at the end of each frame,
// when the world draws, how the name and the emblem look.
class Recorder : public qx::Object {
 public:
  Recorder() {
    setSolidness(qx::SPECTRAL);
    registerInterest(qx::STEP_EVENT);
  }
  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() == qx::STEP_EVENT && on_step)
      on_step(static_cast<const qx::EventStep*>(p_e)->getStepCount());
    return 0;
  }
  int draw() override {
    int frame = qx::GameManager::getInstance().getStepCount();
    name[frame] = look("Splash");
    emblem[frame] = look("SplashQuorvex");
    return 0;
  }
  std::function<void(int)> on_step;
  std::map<int, Seen> name;
  std::map<int, Seen> emblem;
};

void pressKey(qx::EventKeyboardAction action) {
  qx::EventKeyboard key;
  key.setKey(qx::Keyboard::SPACE);
  key.setKeyboardAction(action);
  qx::InputManager::getInstance().onEvent(&key);
}

const char* const HEADLESS = "headless:true,";

}  // namespace

TEST(Splash, BeforeTheGameManagerStartsItRefusesAndCreatesNothing) {
  LogCapture capture;
  qxtest::startWorld();
  EXPECT_EQ(qx::splash(), -1);
  EXPECT_EQ(qx::WorldManager::getInstance().getAllObjects(true).getCount(), 0);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"splash(): Error! Cannot run splash screen "
                                                       "until game manger is started."}));
}

// The objects as built, on an 80 x 24 view; the name's speed follows the frame time.
TEST(Splash, TheNameStartsBeyondTheRightEdgeAndTheEmblemBelowTheView) {
  qxtest::startWorld(80, 24);
  struct Case {
    const char* config;
    float speed;
  };
  const Case cases[] = {
      {"", 74.5f / 16},  // the default 33 ms
      {"frame_time:10,", 74.5f / 5},
      {"frame_time:2,", 74.5f},
      {"frame_time:1,", 74.5f},  // no half frame time to divide by: one step's travel
      {"frame_time:0,", 74.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    qx::Config::getInstance().loadConfig(c.config);
    auto p_name = new qx::Splash;
    EXPECT_EQ(p_name->getType(), "Splash");
    EXPECT_EQ(p_name->getSolidness(), qx::SPECTRAL);
    EXPECT_EQ(p_name->getPosition(), Vector(103.5f, 12));
    EXPECT_FLOAT_EQ(p_name->getVelocity().getX(), -c.speed);
    EXPECT_EQ(p_name->getVelocity().getY(), 0);
    EXPECT_EQ(p_name->getBox(), qx::Box(Vector(-23.5f, -4), 47, 8));
    EXPECT_EQ(p_name->getEventCount(), 2);
    qx::Animation animation = p_name->getAnimation();
    EXPECT_EQ(animation.getSlowdownCount(), -1);
    EXPECT_EQ(animation.getIndex(), 0);
    const qx::Sprite* p_sprite = animation.getSprite();
    ASSERT_NE(p_sprite, nullptr);
    EXPECT_EQ(p_sprite->getLabel(), "splash");
    EXPECT_EQ(p_sprite->getFrameCount(), 2);
    EXPECT_EQ(p_sprite->getWidth(), 47);
    EXPECT_EQ(p_sprite->getHeight(), 8);
    EXPECT_EQ(p_sprite->getColor(), qx::GREEN);
    EXPECT_EQ(p_sprite->getSlowdown(), 1);
    EXPECT_EQ(p_sprite->getTransparency(), 0);
    EXPECT_NE(p_sprite->getFrame(0).getString(), p_sprite->getFrame(1).getString());
  }

  auto p_emblem = new qx::SplashQuorvex(Vector(62, 13));
  EXPECT_EQ(p_emblem->getType(), "SplashQuorvex");
  EXPECT_EQ(p_emblem->getSolidness(), qx::SPECTRAL);
  EXPECT_EQ(p_emblem->getPosition(), Vector(62, 30));
  EXPECT_FLOAT_EQ(p_emblem->getVelocity().getY(), -17.0f / 30);
  EXPECT_EQ(p_emblem->getVelocity().getX(), 0);
  EXPECT_EQ(p_emblem->getEventCount(), 2);
  const qx::Sprite* p_sprite = p_emblem->getAnimation().getSprite();
  ASSERT_NE(p_sprite, nullptr);
  EXPECT_EQ(p_sprite->getLabel(), "splash-quorvex");
  EXPECT_EQ(p_sprite->getFrameCount(), 2);
  EXPECT_EQ(p_sprite->getWidth(), 11);
  EXPECT_EQ(p_sprite->getHeight(), 7);
  EXPECT_EQ(p_sprite->getColor(), qx::BLUE);
  EXPECT_EQ(p_sprite->getSlowdown(), 2);
  EXPECT_NE(p_sprite->getFrame(0).getString(), p_sprite->getFrame(1).getString());

  qx::WorldManager::getInstance().shutDown();  // deletes them, and they their sprites
}

TEST(Splash, HandlersTakeStepsAndKeysAndIgnoreTheRest) {
  ConfigFile config(HEADLESS);
  LogCapture capture(false);
  qx::GameManager& game = qx::GameManager::getInstance();
  ASSERT_EQ(game.startUp(), 0);
  auto& name = *new qx::Splash;
  auto& emblem = *new qx::SplashQuorvex(Vector(62, 13));
  qx::EventStep step(0);
  qx::EventView other("splash", 1, false);
  EXPECT_EQ(name.eventHandler(&step), 1);
  EXPECT_EQ(emblem.eventHandler(&step), 1);
  EXPECT_EQ(name.eventHandler(&other), 0);
  EXPECT_EQ(emblem.eventHandler(&other), 0);
  EXPECT_FALSE(game.getGameOver());

  qx::EventKeyboard key;
  EXPECT_EQ(emblem.eventHandler(&key), 1);
  EXPECT_TRUE(game.getGameOver());
  game.setGameOver(false);
  EXPECT_EQ(name.eventHandler(&key), 0);
  EXPECT_TRUE(game.getGameOver());
  EXPECT_EQ(name.eventHandler(&step), 0);  // game over: only marks itself for deletion
  EXPECT_EQ(emblem.eventHandler(&step), 0);
  game.shutDown();
}

// With the default frame time of 33 ms, on an 80 x 24 view.
TEST(Splash, Timeline) {
  ConfigFile config(HEADLESS);
  LogCapture capture(false);
  qx::GameManager& game = qx::GameManager::getInstance();
  ASSERT_EQ(game.startUp(), 0);
  qx::LogManager::getInstance().setLogLevel(10);
  auto p_recorder = new Recorder;
  bool registered = true;
  p_recorder->on_step = [&](int frame) {
    if (frame == 50) {
      registered = qx::ResourceManager::getInstance().getSprite("splash") != nullptr ||
                   qx::ResourceManager::getInstance().getSprite("splash-quorvex") != nullptr;
    }
  };

  EXPECT_EQ(qx::splash(), 0);
  EXPECT_EQ(game.getStepCount(), 90);
  EXPECT_FALSE(registered);
  std::map<int, Seen>& name = p_recorder->name;
  std::map<int, Seen>& emblem = p_recorder->emblem;
  ASSERT_EQ(name.size(), 90u);

  // The name slides for 14 frames at -74.5 / 16 cells a step and stops on the 15th.
  float x = 103.5f;
  for (int frame = 0; frame < 14; frame++) {
    SCOPED_TRACE(frame);
    x -= 74.5f / 16;
    EXPECT_FLOAT_EQ(name[frame].position.getX(), x);
    EXPECT_EQ(name[frame].position.getY(), 12);
    EXPECT_EQ(name[frame].frame_index, 0);
    EXPECT_FALSE(emblem[frame].present);
  }
  for (int frame = 14; frame < 89; frame++) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(name[frame].position, Vector(38.3125f, 12));
    EXPECT_TRUE(name[frame].velocity.isZero());
    EXPECT_EQ(name[frame].frame_index, 1);
    EXPECT_TRUE(emblem[frame].present);
  }

  // The emblem, created on frame 14 to rest at the name's position + (24, 1), rises from six
  // rows below the view for 30 steps and stays.
  float y = 30;
  for (int frame = 14; frame < 44; frame++) {
    SCOPED_TRACE(frame);
    y -= 17.0f / 30;
    EXPECT_FLOAT_EQ(emblem[frame].position.getY(), y);
    EXPECT_FLOAT_EQ(emblem[frame].velocity.getY(), -17.0f / 30);
    EXPECT_EQ(emblem[frame].width, 11);
    EXPECT_EQ(emblem[frame].colour, qx::BLUE);
  }
  EXPECT_NEAR(emblem[43].position.getY(), 13, 1e-4);
  for (int frame = 44; frame < 89; frame++) {
    SCOPED_TRACE(frame);
    EXPECT_TRUE(emblem[frame].velocity.isZero());
    EXPECT_EQ(emblem[frame].position.getY(), emblem[43].position.getY());
    EXPECT_EQ(emblem[frame].position.getX(), frame < 59 ? 62.3125f : 61.3125f);
    // 45 steps after its creation it turns into the resting picture, one cell to the left.
    EXPECT_EQ(emblem[frame].width, frame < 59 ? 11 : 9);
    EXPECT_EQ(emblem[frame].height, frame < 59 ? 7 : 6);
    EXPECT_EQ(emblem[frame].colour, frame < 59 ? qx::BLUE : qx::GREEN);
  }
  // 90 frames in, both are gone and the loop has ended.
  EXPECT_FALSE(name[89].present);
  EXPECT_FALSE(emblem[89].present);

  std::vector<std::string> lines = capture.lines();
  auto started = std::find(lines.begin(), lines.end(), "splash(): Started.");
  auto finished = std::find(lines.begin(), lines.end(), "splash(): Finished.");
  EXPECT_NE(started, lines.end());
  EXPECT_GT(finished, started);
  game.shutDown();
}

// A key of any kind, at any stage, ends the splash in the frame it arrives; so does game over
// set by something else before the splash's objects see the step. Either way both objects
// delete themselves, and the caller's own loop then runs normally.
TEST(Splash, AKeyOrGameOverFromElsewhereEndsItAtOnce) {
  ConfigFile config(HEADLESS);
  LogCapture capture(false);
  qx::GameManager& game = qx::GameManager::getInstance();
  ASSERT_EQ(game.startUp(), 0);
  struct Case {
    const char* name;
    int frame;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"key pressed while the name slides", 5, [] { pressKey(qx::KEY_PRESSED); }},
      {"key released while the emblem rises", 30, [] { pressKey(qx::KEY_RELEASED); }},
      {"key held while the emblem rests", 70, [] { pressKey(qx::KEY_DOWN); }},
      {"game over set elsewhere", 20, [&game] { game.setGameOver(); }},
  };
  auto p_recorder = new Recorder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p_recorder->on_step = [&c](int frame) {
      if (frame == c.frame) c.end();
    };
    EXPECT_EQ(qx::splash(), 0);
    EXPECT_EQ(game.getStepCount(), c.frame + 1);
    EXPECT_TRUE(p_recorder->name[c.frame - 1].present);
    EXPECT_FALSE(p_recorder->name[c.frame].present);
    EXPECT_FALSE(p_recorder->emblem[c.frame].present);
    EXPECT_EQ(qx::WorldManager::getInstance().getAllObjects(true).getCount(), 1);  // the recorder
    p_recorder->name.clear();
    p_recorder->emblem.clear();
  }

  p_recorder->on_step = [&game](int frame) {
    if (frame == 2) game.setGameOver();
  };
  game.run();
  EXPECT_EQ(game.getStepCount(), 3);
  game.shutDown();
}

// Shutting the world down mid-splash deletes the objects, and they their sprites (the leak
// check at exit would report a sprite left behind).
TEST(Splash, ObjectsLeftAtShutDownFreeTheirSprites) {
  ConfigFile config(HEADLESS);
  LogCapture capture(false);
  qx::GameManager& game = qx::GameManager::getInstance();
  ASSERT_EQ(game.startUp(), 0);
  auto p_recorder = new Recorder;
  // Ends the loop from the world's drawing, after the splash's objects had their step: they
  // are still there when it returns, the emblem already in its resting picture.
  struct Ender : public qx::Object {
    int draw() override {
      if (qx::GameManager::getInstance().getStepCount() == 65)
        qx::GameManager::getInstance().setGameOver();
      return 0;
    }
  };
  new Ender;
  EXPECT_EQ(qx::splash(), 0);
  EXPECT_TRUE(look("Splash").present);
  EXPECT_EQ(look("SplashQuorvex").width, 9);
  EXPECT_TRUE(p_recorder->emblem[65].present);
  game.shutDown();
  EXPECT_EQ(qx::WorldManager::getInstance().getAllObjects(true).getCount(), 0);
}

namespace {

// The pixels of exactly this colour: how many, and the smallest rectangle holding them.
struct Spread {
  int count = 0;
  int left = 1 << 30;
  int right = -1;
  int top = 1 << 30;
  int bottom = -1;
};

Spread spreadOf(const sf::Image& image, sf::Color colour) {
  Spread s;
  for (unsigned y = 0; y < image.getSize().y; y++) {
    for (unsigned x = 0; x < image.getSize().x; x++) {
      if (image.getPixel(x, y) != colour) continue;
      s.count++;
      s.left = std::min(s.left, static_cast<int>(x));
      s.right = std::max(s.right, static_cast<int>(x));
      s.top = std::min(s.top, static_cast<int>(y));
      s.bottom = std::max(s.bottom, static_cast<int>(y));
    }
  }
  return s;
}

// The view column or row a pixel lies in.
float column(int pixel_x) {
  return pixel_x / qx::cellWidth();
}
float row(int pixel_y) {
  return pixel_y / qx::cellHeight();
}

}  // namespace

// The stages in the default 1024 x 768 window of 80 x 24 cells. Each picture is taken at the
// start of a frame, when the window still holds what the previous frame drew. With
// QX_SPLASH_SHOTS naming a directory, the pictures are saved there as PNG files.
TEST(Splash, StagesInAWindow) {
  ConfigFile config(std::string("font_file:") + QX_FONT_FILE + ",");
  LogCapture capture(false);
  qxtest::keepGlDriverLoaded();  // before the window loads it (see glDriver.h)
  qx::GameManager& game = qx::GameManager::getInstance();
  ASSERT_EQ(game.startUp(), 0);
  const std::map<int, std::string> stages = {
      {3, "1-sliding-in"}, {14, "2-arrived"}, {15, "3-stopped"},
      {30, "4-rising"},    {45, "5-settled"}, {61, "6-resting"},
  };
  std::map<int, sf::Image> shots;
  auto p_recorder = new Recorder;
  p_recorder->on_step = [&](int frame) {
    if (stages.count(frame))
      shots[frame] = qxtest::captureWindow(*qx::DisplayManager::getInstance().drawDirectly());
  };
  EXPECT_EQ(qx::splash(), 0);
  ASSERT_EQ(shots.size(), stages.size());
  if (const char* dir = std::getenv("QX_SPLASH_SHOTS")) {
    for (auto& [frame, image] : shots)
      image.saveToFile(std::string(dir) + "/splash-" + stages.at(frame) + ".png");
  }

  const sf::Color green = sf::Color::Green;
  const sf::Color blue = sf::Color::Blue;
  // Sliding: the name's left edge at 103.5 - 23.5 - 3 x 4.65625 cells, nothing else.
  Spread sliding = spreadOf(shots[3], green);
  EXPECT_GT(sliding.count, 40);  // a few letters of the name in the thin font
  EXPECT_GE(column(sliding.left), 66.0f - 0.2f);
  EXPECT_EQ(spreadOf(shots[3], blue).count, 0);

  // Stopped: 38.3125 - 23.5 is its left edge; the emblem is still below the view.
  Spread stopped = spreadOf(shots[15], green);
  EXPECT_NEAR(column(stopped.left), 14.8f, 1.0f);
  EXPECT_LT(column(stopped.right), 57.3125f);  // clear of the emblem, from 62.3125 - 5 on
  EXPECT_GE(row(stopped.top), 8.0f);
  EXPECT_LT(row(stopped.bottom), 17);
  EXPECT_EQ(spreadOf(shots[15], blue).count, 0);

  // Rising, then settled over 57..68 and rows 10..16, beside the name.
  Spread rising = spreadOf(shots[30], blue);
  EXPECT_GT(rising.count, 20);
  EXPECT_GT(row(rising.bottom), 17);
  Spread settled = spreadOf(shots[45], blue);
  EXPECT_GT(settled.count, 20);
  EXPECT_GE(column(settled.left), 56.8f);
  EXPECT_LT(column(settled.right), 68);
  EXPECT_GE(row(settled.top), 10);
  EXPECT_LT(row(settled.bottom), 17.5f);

  // Resting: green, one column further left, and no blue anywhere.
  EXPECT_EQ(spreadOf(shots[61], blue).count, 0);
  Spread resting = spreadOf(shots[61], green);
  EXPECT_GT(column(resting.right), 58);
  EXPECT_LT(column(resting.right), 67);
  game.shutDown();
}
