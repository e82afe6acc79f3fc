// A peer of our own for tests and benchmarks of the network: a plain blocking socket connected
// to a port on the loopback interface.
#pragma once

namespace qxtest {

// The connected socket, or -1.
int dialLoopback(int port);

// Says to a served game, as a watcher says about once a second, how far it got (a framed
// report of frame 0): a watcher that never says it is dropped after network_send_timeout.
// False when the connection is gone.
bool reportWatching(int fd);

// A loopback port nothing listens on now; -1 when none could be had.
int freeLoopbackPort();

}  // namespace qxtest
