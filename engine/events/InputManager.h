// Turns what happens in the game window into keyboard and mouse events for the objects that
// registered for "qx-keyboard" or "qx-mouse". One instance, reached with getInstance().
#pragma once

#include "engine/core/Manager.h"

namespace qx {

class InputManager : public Manager {
 public:
  static InputManager& getInstance();
  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;

  // Only keyboard and mouse interests are kept here.
  bool isValid(std::string event_type) const override;

 private:
  InputManager();
};

}  // namespace qx
