// The engine's only door to the operating system's clocks, sleep and working directory.
// Everything else asks these functions, so a port touches this file pair alone.
#pragma once

#include <cstdint>
#include <string>

namespace qx {

// The answer of a timer-resolution request that the system refuses.
const int TIMER_NOT_ACCEPTED = 97;

// Asks for (and later releases) a 1 ms timer resolution. Returns 0, or TIMER_NOT_ACCEPTED.
int requestTimerResolution();
int releaseTimerResolution();

// The current UTC time broken down to the millisecond.
struct UtcTime {
  int day;  // day of the month, 1..31
  int hour;
  int minute;
  int second;
  int millisecond;
};
UtcTime utcNow();

// Seconds since the epoch, or -1 when the system cannot tell.
long long calendarTime();

// Blocks for a whole number of milliseconds; may wake late (never returns early on its own,
// but a caught signal cuts it short so that a stop request is seen promptly).
void sleepMilliseconds(long long ms);

// The game loop's sleep: like sleepMilliseconds(), but it ends at once when wakeSleep() is
// called before or during it, and a caught signal alone does not end it. True when woken; the
// wake is then used up.
bool sleepUnlessWoken(long long ms);
// Ends the current sleepUnlessWoken(), or the next one. Safe from any thread and from a signal
// handler.
void wakeSleep();
// Forgets a wake that no sleep has used yet.
void clearWake();

// Fills `dir` with the working directory and returns 0, or returns -1 when the path does not
// fit in a buffer of `buffer_size` characters (terminator included).
int workingDirectory(std::string& dir, int buffer_size = 256);

// A pseudo-random number from 0 to 32767 from the standard library's generator (seeded with
// std::srand), the same range on every platform.
int randomNumber();

// Whether the window system can be reached (on Linux: the X display named by DISPLAY opens).
// Asked before a window is made, because SFML aborts the program when it cannot connect.
bool windowSystemAvailable();

// Sends SIGINT and SIGTERM to `on_stop` (which must only do async-signal-safe work).
void catchStopSignals(void (*on_stop)());

}  // namespace qx
