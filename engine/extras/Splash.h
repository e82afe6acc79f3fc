// The engine's opening animation: the name slides in from the right and stops, then the emblem
// (SplashQuorvex) flies up beside it; the game loop runs until the animation ends or a key is
// pressed. Both objects build their own sprites, own them and delete themselves.
#pragma once

#include <memory>

#include "engine/world/Object.h"

namespace qx {

class Sprite;

// Plays the animation in the game loop. 0 when it ran, -1 when the game manager is not started.
int splash();

// What both splash objects do first with an event: leave when something else has ended the
// game, and end the animation at any key. True when the event was dealt with here, `result`
// then holding the handler's answer (`key_result` for a key).
bool splashEndsHere(Object* p_o, const Event* p_e, int key_result, int& result);

// The engine's name in large letters.
class Splash : public Object {
 public:
  // Just beyond the right edge of the view, centred vertically, on its way left.
  Splash();
  ~Splash() override;

  // Stops the name after its slide and creates the emblem; any key ends the animation.
  int eventHandler(const Event* p_e) override;

 private:
  int m_countdown;  // steps until the name stops, then on below zero
  // The sprite its animation shows, made here rather than loaded.
  std::unique_ptr<Sprite> m_p_sprite;
};

}  // namespace qx
