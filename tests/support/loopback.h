// A peer of our own for tests and benchmarks of the network: a plain blocking socket connected
// to a port on the loopback interface.
#pragma once

namespace qxtest {

// The connected socket, or -1. A `receive_buffer` above 0 asks the system for a receive buffer
// that small, so that a peer that never reads soon leaves its sender nowhere to put bytes.
int dialLoopback(int port, int receive_buffer = 0);

// A loopback port nothing listens on now; -1 when none could be had.
int freeLoopbackPort();

}  // namespace qxtest
