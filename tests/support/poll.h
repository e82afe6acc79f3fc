// Waiting for the program under test: poll a condition until it holds or a deadline passes.
// Tests wait for states (pixels, log lines, values), never for a fixed time.
#pragma once

#include <functional>

namespace qxtest {

// Calls `condition` every `interval_ms` milliseconds until it returns true (then true) or
// `seconds` have passed (then false). The condition is always tried at least once, and once
// more at the deadline, so a slow poll never loses a state that holds at the end.
bool waitUntil(const std::function<bool()>& condition, double seconds, int interval_ms = 30);

}  // namespace qxtest
