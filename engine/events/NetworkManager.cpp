#include "engine/events/NetworkManager.h"

#include "engine/core/LogManager.h"
#include "engine/events/Event.h"

namespace qx {

NetworkManager::NetworkManager() {
  setType("NetworkManager");
}

NetworkManager& NetworkManager::getInstance() {
  static NetworkManager instance;
  return instance;
}

bool NetworkManager::isNetworkEvent(const std::string& event_type) {
  static const std::string* const TYPES[] = {
      &NETWORK_EVENT,           &NETWORK_ACCEPT_EVENT, &NETWORK_CLOSE_EVENT,
      &NETWORK_CONNECT_EVENT,   &NETWORK_CREATE_EVENT, &NETWORK_DELETE_EVENT,
      &NETWORK_GAME_OVER_EVENT, &NETWORK_SYNC_EVENT,   &CUSTOM_NETWORK_EVENT,
      &KEYBOARD_NETWORK_EVENT,  &MOUSE_NETWORK_EVENT,
  };
  for (const std::string* p_type : TYPES) {
    if (*p_type == event_type) return true;
  }
  return false;
}

bool NetworkManager::isValid(std::string event_type) {
  if (isNetworkEvent(event_type)) return true;
  LogManager::getInstance().writeLog(
      "NetworkManager::isValid(): Error! NetworkManager does not handle %s.", event_type.c_str());
  return false;
}

}  // namespace qx
