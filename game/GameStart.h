// The start screen, centred in the view, with the menu music: P begins a game, Q ends the
// program. A start screen that began a game stays in the world, inactive.
#pragma once

#include <string>

#include "engine/extras/ViewObject.h"

class GameStart : public qx::ViewObject {
 public:
  GameStart();
  ~GameStart() override;
  // P on any key action starts a game; Q ends the program.
  int eventHandler(const qx::Event* p_e) override;
  // The picture, drawn as a plain object's sprite, with the best whole game under it.
  int draw() override;
  // "BEST GAME 1:13.0", or "" before any game is won (or without records).
  static std::string getBestGameLine();
  // Sets up a game: both heads-up views, the silo with its reticle, and level 1.
  void start();
};
