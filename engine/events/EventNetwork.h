// What happened on a network connection: a label (ACCEPT, CLOSE, ...), the socket and a byte
// count. EventNetworkAccept and EventNetworkClose carry the same data under their own types.
#pragma once

#include "engine/events/Event.h"

namespace qx {

const int UNDEFINED_NETWORK_LABEL = -1;
const int ACCEPT = 0;
const int CLOSE = 2;

class EventNetwork : public Event {
 public:
  explicit EventNetwork(int label = UNDEFINED_NETWORK_LABEL);

  // Accepts -1 to 3; any other label is logged and replaced by -1.
  void setLabel(int label);
  int getLabel() const { return m_label; }
  void setSocket(int socket) { m_socket = socket; }
  int getSocket() const { return m_socket; }
  void setBytes(int bytes) { m_bytes = bytes; }
  int getBytes() const { return m_bytes; }

 private:
  int m_label;
  int m_socket;
  int m_bytes;
};

class EventNetworkAccept : public EventNetwork {
 public:
  explicit EventNetworkAccept(int label = ACCEPT);
};

class EventNetworkClose : public EventNetwork {
 public:
  explicit EventNetworkClose(int label = CLOSE);
};

}  // namespace qx
