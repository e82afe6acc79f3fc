// A test object that registers for keyboard and mouse events and records each one.
#pragma once

#include <string>
#include <vector>

#include "tests/support/Probe.h"

namespace qxtest {

class InputListener : public Probe {
 public:
  struct Seen {
    bool keyboard;  // else mouse
    int code;       // the key, or the mouse button
    int action;
    qx::Vector where;  // mouse events only
  };

  InputListener();
  int eventHandler(const qx::Event* p_e) override;

  // How many keyboard (or mouse) events with this key (button) and action arrived.
  int count(bool keyboard, int code, int action) const;

  std::vector<Seen> seen;
};

}  // namespace qxtest
