// A test object that records the events it receives and the order it is drawn in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/world/Object.h"

namespace qxtest {

// Everything probes saw, in order, as "<probe name>:<event type>" or "<probe name>:draw".
std::vector<std::string>& journal();

class Probe : public qx::Object {
 public:
  explicit Probe(std::string name = "probe", qx::Vector position = qx::Vector(1, 1),
                 qx::Solidness solidness = qx::HARD);
  ~Probe() override;

  int eventHandler(const qx::Event* p_e) override;
  int draw() override;

  std::string name;
  std::vector<std::string> received;            // event types, in order
  std::function<void(const qx::Event*)> react;  // runs inside eventHandler
  std::function<void()> on_delete;              // runs inside the destructor
};

}  // namespace qxtest
