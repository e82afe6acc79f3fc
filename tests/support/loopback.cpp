/*
 * Opens plain TCP sockets on the loopback interface: one to dial a port, one to find a free port,
 * and a raw message to send over a dialled one.
 */
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace qxtest {

int dialLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<std::uint16_t>(port));
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool reportWatching(int fd) {
  // Length 5, then 'R' and the frame number, little-endian.
  const char report[] = {5, 0, 0, 0, 'R', 0, 0, 0, 0};
  // A closed peer gives an error instead of SIGPIPE, and a full send buffer returns at once
  // instead of blocking; a partial send also counts as false.
  return send(fd, report, sizeof report, MSG_NOSIGNAL | MSG_DONTWAIT) ==
         static_cast<ssize_t>(sizeof report);
}

int freeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof where;
  int port = -1;
  // The port was left at 0, so the system picks one and getsockname() tells which. Closing the
  // socket releases it for the caller.
  if (bind(fd, reinterpret_cast<sockaddr*>(&where), size) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size) == 0)
    port = ntohs(where.sin_port);
  close(fd);
  return port;
}

}  // namespace qxtest
