// The red '+' that follows the mouse: where the player aims. Created and owned (marked for
// deletion) by the missile silo.
#pragma once

#include "engine/world/Object.h"

class Reticle : public qx::Object {
 public:
  // Spectral, on top of everything, in the middle of the world, following mouse moves.
  Reticle();
  // Moves to the pointer on every mouse move; clicks and held buttons leave it where it is.
  int eventHandler(const qx::Event* p_e) override;
  int draw() override;
};
