// Waiting for the program under test: poll a condition until it holds or a deadline passes.
// Tests wait for states (pixels, log lines, values), never for a fixed time.
#pragma once

#include <functional>

namespace qxtest {

// Calls `condition` every `interval_ms` milliseconds until it returns true (then true) or
// `seconds` have passed (then false). The condition is always tried at least once, and once
// more at the deadline, so a slow poll never loses a state that holds at the end.
//
// A wait never runs into the end of the case's time: under CTest (QX_TEST_SECONDS, the case's
// timeout) every wait ends by the time 85 % of it has passed since the process started, so that
// a case on a slow machine fails with what it saw instead of being stopped without a word.
bool waitUntil(const std::function<bool()>& condition, double seconds, int interval_ms = 30);

}  // namespace qxtest
