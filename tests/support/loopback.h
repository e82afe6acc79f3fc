// A peer of our own for tests and benchmarks of the network: a plain blocking socket connected
// to a port on the loopback interface.
#pragma once

namespace qxtest {

// The connected socket, or -1.
int dialLoopback(int port);

}  // namespace qxtest
