// What both examples share: the other party of a collision, the end-of-round message, and a
// run limited to a number of frames ("--frames N"), so that a test or a demo can play one
// without a person and see it end by itself.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Quorvex.h"

namespace example {

// The object that `self` collided with.
inline qx::Object* otherObject(const qx::EventCollision* p_collision, const qx::Object* self) {
  return p_collision->getObject1() == self ? p_collision->getObject2() : p_collision->getObject1();
}

// In the middle of the view: what happened, and what the player can do now.
inline void drawRoundOver(const char* headline) {
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  qx::Box view = qx::WorldManager::getInstance().getView();
  qx::Vector middle(view.getHorizontal() / 2, view.getVertical() / 2);
  display.drawText(middle, headline, qx::JUSTIFY_CENTER, qx::YELLOW);
  display.drawText(middle + qx::Vector(0, 2), "R to play again, Q to quit", qx::JUSTIFY_CENTER,
                   qx::WHITE);
}

// The number after "--frames" on the command line; 0 (no limit) without one.
inline int framesFromArguments(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i++) {
    if (std::strcmp(argv[i], "--frames") == 0) return std::atoi(argv[i + 1]);
  }
  return 0;
}

// Ends the game after the given number of frames.
class StopAfter : public qx::Object {
 public:
  explicit StopAfter(int frames) : m_frames_left(frames) {
    setType("StopAfter");
    setSolidness(qx::SPECTRAL);
    setVisible(false);
    registerInterest(qx::STEP_EVENT);
  }
  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() != qx::STEP_EVENT) return 0;
    if (--m_frames_left <= 0) qx::GameManager::getInstance().setGameOver();
    return 1;
  }

 private:
  int m_frames_left;
};

// Starts the engine, runs the game that `setUp` makes, and stops the engine: 0 when it ran,
// 1 when it could not start (the reason is on standard error).
template <typename SetUp>
int play(int argc, char** argv, SetUp setUp) {
  qx::GameManager& game = qx::GameManager::getInstance();
  if (game.startUp() != 0) {
    std::fprintf(stderr, "%s: the engine could not start: %s\n", argv[0],
                 game.getStartUpFailure().c_str());
    game.shutDown();
    return 1;
  }
  if (!setUp()) {
    game.shutDown();
    return 1;
  }
  int frames = framesFromArguments(argc, argv);
  if (frames > 0) new StopAfter(frames);
  game.run();
  game.shutDown();
  return 0;
}

}  // namespace example
