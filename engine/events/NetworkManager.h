// Keeps the engine's TCP connections and tells interested objects about them with network
// events. One instance, reached with getInstance().
#pragma once

#include "engine/core/Manager.h"

namespace qx {

class NetworkManager : public Manager {
 public:
  static NetworkManager& getInstance();
  NetworkManager(const NetworkManager&) = delete;
  NetworkManager& operator=(const NetworkManager&) = delete;

  // Only the network event types are kept here; any other type is logged and refused.
  bool isValid(std::string event_type) override;

  // Whether `event_type` is one of the network event types (routing needs no log line).
  static bool isNetworkEvent(const std::string& event_type);

 private:
  NetworkManager();
};

}  // namespace qx
