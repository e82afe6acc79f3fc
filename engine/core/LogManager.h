// Writes the engine's and the game's progress, warnings and errors to the log file, one line
// per call, each prefixed with the local time and the frame number. Before startUp() and after
// shutDown() the lines go to standard error.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/core/Manager.h"

namespace qx {

// The levels of levelled lines, from the most general to the most detailed. A levelled line is
// written only when its level is at most the log level (0 unless a game raises it), so these
// are all quiet by default; the level-free writeLog() always writes.
enum LogLevel : int {
  LOG_PROGRESS = 1,     // progress, warnings and errors of general interest
  LOG_MANAGER = 2,      // a manager's lesser start and stop details
  LOG_DETAIL = 5,       // managers' and features' details: started, sizes, notes, limits met
  LOG_FEATURE = 10,     // a feature's own steps: the splash, the random seed
  LOG_TRACE = 15,       // traces: input, networking, sprite reading
  LOG_TRACE_FINE = 20,  // finer traces: serialization's steps, connections at their limit
  LOG_ATTRIBUTES = 25,  // each attribute a record writes or reads, the parser's allocations
  LOG_PARSER = 28,      // the configuration parser's tokens
  LOG_CELLS = 30,       // cell-to-pixel conversions
};

class LogManager : public Manager {
 public:
  static LogManager& getInstance();
  ~LogManager() override;
  LogManager(const LogManager&) = delete;
  LogManager& operator=(const LogManager&) = delete;

  // Opens the file named by QUORVEX_LOG (when set, even empty) or the configured log file,
  // truncating it. -1 when it cannot be opened.
  [[nodiscard]] int startUp() override;
  void shutDown() override;

  // The file the log was opened on (or could not be), once startUp() has run.
  const std::string& getFileName() const { return m_file_name; }

  // Flush after every line. Lines written while the game manager is not started (its start-up
  // and shut-down) are flushed regardless, so that they reach the file whatever happens next.
  void setFlush(bool do_flush = true) { m_do_flush = do_flush; }

  // Levelled lines are written only when their level is at most this verbosity (0 by default).
  void setLogLevel(int level) { m_log_level = level; }
  int getLogLevel() const { return m_log_level; }

  // Both return the length of the formatted message, 0 when filtered out, -1 on a write error.
  int writeLog(int level, const char* fmt, ...) const __attribute__((format(printf, 3, 4)));
  int writeLog(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));

 private:
  LogManager();
  int writeLine(int level, const char* fmt, va_list args) const;

  bool m_do_flush;
  int m_log_level;
  bool m_log_time_string;
  bool m_log_step_count;
  FILE* m_p_file;
  std::string m_file_name;
};

// The log, as the engine's own files write to it.
inline const LogManager& logger() {
  return LogManager::getInstance();
}

}  // namespace qx
