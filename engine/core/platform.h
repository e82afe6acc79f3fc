// The engine's only door to the operating system: clocks, sleep, the working directory, signals,
// shared memory and the running program's own symbols and standard error here, sockets in
// platformSockets.h. Everything else asks these functions, so a port touches these files alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// Whether the window system can be reached (on Linux: the X display named by DISPLAY opens).
// Asked before a window is made, because SFML aborts the program when it cannot connect.
bool windowSystemAvailable();

// From now on a crash (a segmentation fault, bus error, arithmetic or illegal-instruction fault,
// or an abort) writes out what `p_file` still holds before going on to whatever handled it
// before. Null: crashes are left to those handlers again.
void flushFileOnCrash(std::FILE* p_file);

// Sends SIGINT and SIGTERM to `on_stop` (which must only do async-signal-safe work).
void catchStopSignals(void (*on_stop)());

// A block of memory another process (the X server) can map: the system's id for it and where it
// is mapped here; a null address when none could be made. It is marked for removal at once, so
// that it goes when the last process lets go of it, however the program ends.
struct SharedMemory {
  int id = -1;
  void* p_memory = nullptr;
};
SharedMemory makeSharedMemory(std::size_t bytes);
// Lets go of a block made by makeSharedMemory(), by its address here.
void releaseSharedMemory(void* p_memory);

// The address of a function by its name among the libraries the program has loaded (those it
// was linked with included), or null.
void* findLoadedFunction(const char* p_name);

// Sends standard error to /dev/null while it lives, for libraries that print what the engine
// sums up in one log line of its own.
class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int m_saved;
};

}  // namespace qx
