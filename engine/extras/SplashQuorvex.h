// The engine's emblem in the opening animation: it flies up from below the view to a place
// beside the name, settles, turns into its resting picture and then ends the game loop. It
// owns the sprite it shows and deletes itself.
#pragma once

#include <memory>

#include "engine/world/Object.h"
#include "engine/world/Vector.h"

namespace qx {

class Sprite;

class SplashQuorvex : public Object {
 public:
  // Starts six rows below the view, straight under `final_position`, and reaches it in 30 steps.
  explicit SplashQuorvex(Vector final_position);
  ~SplashQuorvex() override;

  // Counts the steps of the emblem's flight and rest; any key ends the animation.
  int eventHandler(const Event* p_e) override;

 private:
  Vector m_final_position;
  int m_countdown;  // 30 at the start, then on below zero
  // The sprite its animation shows, made here rather than loaded.
  std::unique_ptr<Sprite> m_p_sprite;
};

}  // namespace qx
