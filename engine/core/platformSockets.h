// The platform layer's sockets: the system calls behind the network manager, as plain functions
// over socket numbers. Every socket is non-blocking and closed on exec; nothing here logs or keeps
// state: the network manager decides what a result means for its connections.
#pragma once

#include <cstddef>
#include <string>

namespace qx {

// What became of a send or a receive.
enum class IoStatus {
  DONE,         // `bytes` moved (a receive: at least one)
  WOULD_BLOCK,  // nothing can move now
  CLOSED,       // a receive: the peer closed the connection
  FAILED,       // `error` says why
};
struct IoResult {
  IoStatus status;
  std::size_t bytes;
  int error;  // the system's error number when FAILED, else 0
};

// A listening socket at `address` (dotted IPv4) and `port` (0: one the system picks), or -1 with
// `error` set (0 when the address is not an IPv4 address).
int listenAt(const std::string& address, int port, int backlog, int& error);
// The local port a socket is bound to, or -1.
int boundPort(int sock);
// A connection waiting on `listener` (with Nagle's delay off), or -1: `error` 0 when none waits.
int acceptWaiting(int listener, int& error);
// A connection to `host` (a name or an IPv4 address) and `port`, waited for `timeout_ms` at
// most (with Nagle's delay off), or -1: `error` 0 when the host cannot be found.
int connectTo(const std::string& host, int port, int timeout_ms, int& error);
// Sends what of the bytes the system takes now, without waiting and without SIGPIPE.
IoResult sendSome(int sock, const char* p_bytes, std::size_t size);
// Receives up to `size` bytes that have come, without waiting.
IoResult receiveSome(int sock, char* p_out, std::size_t size);
// 0, or the system's error number.
int closeSocket(int sock);
// Makes the next close reset the connection: bytes the peer never took are thrown away at once,
// rather than kept by the system for as long as it tries to deliver them (a stalled peer, its
// window shut, would otherwise never even hear of the close).
void resetOnClose(int sock);
// Bytes sent that the peer has not acknowledged yet; 0 when the system cannot say.
std::size_t unacknowledgedBytes(int sock);
// Whether a send's error says that the connection is gone.
bool connectionGone(int error);
// The system's description of an error number, cut at a line end; empty when it has none.
std::string systemErrorText(int error);

}  // namespace qx
