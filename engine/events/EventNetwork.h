// What happened on a network connection: a label (ACCEPT, CONNECT, CLOSE, DATA), the socket and
// a byte count. A DATA event ("qx-network") also carries the message that arrived, whole; its
// bytes belong to the network manager and last only while the event is being handled.
// EventNetworkAccept, EventNetworkConnect and EventNetworkClose carry the same data under their
// own types.
#pragma once

#include "engine/events/Event.h"

namespace qx {

const int UNDEFINED_NETWORK_LABEL = -1;
const int ACCEPT = 0;   // a connection was accepted
const int CONNECT = 1;  // a connection to a server was made
const int CLOSE = 2;    // a connection was closed
const int DATA = 3;     // a message arrived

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
  // The message of a DATA event (getBytes() bytes); null for the others.
  void setData(const char* p_data, int bytes) {
    m_p_data = p_data;
    m_bytes = bytes;
  }
  const char* getData() const { return m_p_data; }

 private:
  int m_label;
  int m_socket;
  int m_bytes;
  const char* m_p_data = nullptr;
};

class EventNetworkAccept : public EventNetwork {
 public:
  explicit EventNetworkAccept(int label = ACCEPT);
};

class EventNetworkConnect : public EventNetwork {
 public:
  explicit EventNetworkConnect(int label = CONNECT);
};

class EventNetworkClose : public EventNetwork {
 public:
  explicit EventNetworkClose(int label = CLOSE);
};

}  // namespace qx
