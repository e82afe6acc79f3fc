/*
 * Wraps the IPv4 TCP system calls so that callers see plain values: a descriptor, or -1 with the
 * reason in `error`, or an IoResult. A socket comes from listenAt(), acceptWaiting() or
 * connectTo(), moves bytes through sendSome() and receiveSome(), and ends in closeSocket(), with
 * resetOnClose() just before it when undelivered data is to be dropped. The caller owns a
 * descriptor it is given; a function that fails closes what it opened itself.
 */
#include "engine/core/platformSockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/sockios.h>
#endif

#include <cerrno>
#include <cstring>

namespace qx {

namespace {

void setNoDelay(int sock) {
  int on = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool wouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

int listenAt(const std::string& address, int port, int backlog, int& error) {
  error = 0;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) return -1;
  where.sin_port = htons(static_cast<std::uint16_t>(port));
  int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int on = 1;
  if (sock < 0 || setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::bind(sock, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
      ::listen(sock, backlog) != 0) {
    // The || chain stops at the first call that fails, so errno belongs to that call. It is copied
    // before close(), which may overwrite it.
    error = errno;
    if (sock >= 0) ::close(sock);
    return -1;
  }
  return sock;
}

int boundPort(int sock) {
  sockaddr_in where{};
  socklen_t size = sizeof where;
  if (getsockname(sock, reinterpret_cast<sockaddr*>(&where), &size) != 0) return -1;
  return ntohs(where.sin_port);
}

int acceptWaiting(int listener, int& error) {
  error = 0;
  sockaddr_in peer{};
  socklen_t size = sizeof peer;  // room for an IPv4 address: 16 bytes
  int sock =
      ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (sock < 0) {
    if (!wouldBlock(errno)) error = errno;
    return -1;
  }
  setNoDelay(sock);
  return sock;
}

int connectTo(const std::string& host, int port, int timeout_ms, int& error) {
  error = 0;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* p_found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &p_found) != 0) return -1;
  int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  error = sock < 0 ? errno : 0;
  // On a non-blocking socket connect() normally fails with EINPROGRESS while the handshake goes
  // on. poll() reports the socket writable when the attempt ends, whether it worked or not, so
  // SO_ERROR has to tell which: 0 for connected, or for example ECONNREFUSED.
  if (sock >= 0 && ::connect(sock, p_found->ai_addr, p_found->ai_addrlen) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      // The answer is awaited here, once, for a bounded time; afterwards nothing waits.
      pollfd ready{sock, POLLOUT, 0};
      int polled = ::poll(&ready, 1, timeout_ms);
      socklen_t size = sizeof error;
      if (polled == 1)
        getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &size);
      else
        error = polled == 0 ? ETIMEDOUT : errno;
    }
  }
  // connect() reads its address from this list, so it is freed only now, on success and failure
  // alike.
  freeaddrinfo(p_found);
  if (error != 0) {
    if (sock >= 0) ::close(sock);
    return -1;
  }
  setNoDelay(sock);
  return sock;
}

IoResult sendSome(int sock, const char* p_bytes, std::size_t size) {
  for (;;) {
    const ssize_t sent = ::send(sock, p_bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    // The system may take only part: of 1000 bytes offered it may accept 600, and the caller has
    // to send the other 400 later.
    if (sent >= 0) return {IoStatus::DONE, static_cast<std::size_t>(sent), 0};
    if (errno == EINTR) continue;
    if (wouldBlock(errno)) return {IoStatus::WOULD_BLOCK, 0, 0};
    return {IoStatus::FAILED, 0, errno};
  }
}

IoResult receiveSome(int sock, char* p_out, std::size_t size) {
  for (;;) {
    const ssize_t got = ::recv(sock, p_out, size, MSG_DONTWAIT);
    if (got > 0) return {IoStatus::DONE, static_cast<std::size_t>(got), 0};
    // recv() also returns 0 when asked for 0 bytes, so `size` must be above 0, or an open
    // connection would read as CLOSED.
    if (got == 0) return {IoStatus::CLOSED, 0, 0};
    if (errno == EINTR) continue;
    if (wouldBlock(errno)) return {IoStatus::WOULD_BLOCK, 0, 0};
    return {IoStatus::FAILED, 0, errno};
  }
}

int closeSocket(int sock) {
  return ::close(sock) == 0 ? 0 : errno;
}

void resetOnClose(int sock) {
  linger abrupt{1, 0};
  setsockopt(sock, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
}

std::size_t unacknowledgedBytes(int sock) {
#ifdef SIOCOUTQ
  int count = 0;
  return ioctl(sock, SIOCOUTQ, &count) == 0 && count > 0 ? static_cast<std::size_t>(count) : 0;
#else
  (void)sock;
  return 0;
#endif
}

bool connectionGone(int error) {
  return error == ENOTCONN || error == EBADF || error == EPIPE || error == ECONNRESET;
}

std::string systemErrorText(int error) {
  const char* p_text = std::strerror(error);
  if (p_text == nullptr) return "";
  std::string text(p_text);
  // Without a carriage return find() gives npos, and substr() then keeps the whole text.
  return text.substr(0, text.find('\r'));
}

}  // namespace qx
