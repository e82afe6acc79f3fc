/*
 * Builds network events and keeps their labels within the known range. A derived constructor runs
 * after the base one, so its own type replaces "qx-network"; the label passed in is kept
 * separately and does not change the type.
 */
#include "engine/events/EventNetwork.h"

#include "engine/core/LogManager.h"

namespace qx {

EventNetwork::EventNetwork(int label) : m_label(UNDEFINED_NETWORK_LABEL), m_socket(-1), m_bytes(0) {
  setType(NETWORK_EVENT);
  setLabel(label);
}

void EventNetwork::setLabel(int label) {
  if (label < -1 || label > 3) {
    LogManager::getInstance().writeLog("EventNetwork::setLabel(): Undefined type (%d).", label);
    label = UNDEFINED_NETWORK_LABEL;
  }
  m_label = label;
}

EventNetworkAccept::EventNetworkAccept(int label) : EventNetwork(label) {
  setType(NETWORK_ACCEPT_EVENT);
}

EventNetworkConnect::EventNetworkConnect(int label) : EventNetwork(label) {
  setType(NETWORK_CONNECT_EVENT);
}

EventNetworkClose::EventNetworkClose(int label) : EventNetwork(label) {
  setType(NETWORK_CLOSE_EVENT);
}

}  // namespace qx
