// Runs the autopilot's games. In demo mode it starts a game played by the autopilot at once
// and ends the program when that game is over. Otherwise it waits on the start screen: after a
// stretch without any key or mouse event the autopilot plays a game under a "DEMO" banner,
// and a key or mouse button press sends the demo back to the start screen. A world object (the
// world owns it, and it marks the autopilot and banner it made for deletion).
#pragma once

#include "engine/world/Object.h"

class Autopilot;
namespace qx {
class ViewObject;
}

// Steps of quiet on the start screen before the demo plays: 20 seconds.
const int DEFAULT_IDLE_STEPS = 660;

class DemoDirector : public qx::Object {
 public:
  DemoDirector(bool demo_only, int idle_steps);
  int eventHandler(const qx::Event* p_e) override;

  bool isPlaying() const { return m_p_autopilot != nullptr; }
  int getIdleSteps() const { return m_idle; }

 private:
  void step();
  // A game on the start screen, played by the autopilot.
  void startDemo();
  // Takes the demo's game off the field as a lost game's clean-up does, without the game-over
  // picture; the start screen comes back on the next step.
  void endDemo();
  // The demo's game is over by itself: the start screen is back.
  void forgetDemo();
  void restoreStartScreen();
  // A key or button from the player, not from the autopilot.
  void playerInput(bool pressed);

  bool m_demo_only;
  int m_idle_steps;
  int m_idle;
  bool m_started;
  bool m_restore_pending;
  Autopilot* m_p_autopilot;
  qx::ViewObject* m_p_banner;
};
