/*
 * Appends events, draws and deletions to one journal shared by all probes, so a test can compare
 * their order across objects.
 */
#include "tests/support/Probe.h"

#include "engine/events/Event.h"

namespace qxtest {

std::vector<std::string>& journal() {
  static std::vector<std::string> entries;
  return entries;
}

Probe::Probe(std::string probe_name, qx::Vector position, qx::Solidness solidness)
    : name(std::move(probe_name)) {
  setType("Probe");
  setPosition(position);
  setSolidness(solidness);
}

Probe::~Probe() {
  journal().push_back(name + ":deleted");
  if (on_delete) on_delete();
}

int Probe::eventHandler(const qx::Event* p_e) {
  received.push_back(p_e->getType());
  // Written before react runs, so entries that react causes come after this one.
  journal().push_back(name + ":" + p_e->getType());
  if (react) react(p_e);
  return 1;
}

int Probe::draw() {
  journal().push_back(name + ":draw");
  return 0;
}

}  // namespace qxtest
