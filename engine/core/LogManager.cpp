/*
 * Formats log lines and sends them to the log file, or to standard error while no file is open.
 * Both writeLog() overloads end in writeLine(), which filters, prefixes and flushes. startUp()
 * lends the open file to the crash handler, and it is withdrawn before the file is closed.
 */
#include "engine/core/LogManager.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/platform.h"
#include "engine/core/utility.h"

namespace qx {

LogManager::LogManager()
    : m_do_flush(false),
      m_log_level(0),
      m_log_time_string(true),
      m_log_step_count(true),
      m_p_file(nullptr) {
  setType("LogManager");
}

LogManager::~LogManager() {
  flushFileOnCrash(nullptr);
  if (m_p_file) std::fclose(m_p_file);
}

LogManager& LogManager::getInstance() {
  static LogManager instance;
  return instance;
}

int LogManager::startUp() {
  if (isStarted()) {
    writeLog("%s::startup(): Warning! %s already started.", getType().c_str(), getType().c_str());
    return -1;
  }
  const char* p_env = std::getenv("QUORVEX_LOG");
  std::string name = p_env ? p_env : Config::getInstance().getLogFile();
  // Kept before the open is tried, so that GameManager::startUp() can name the file when it fails.
  m_file_name = name;
  // Emptied, then written at its end whatever else writes there too (a game shown in a terminal
  // sends standard error to the log meanwhile): no line overwrites another.
  m_p_file = std::fopen(name.c_str(), "w");
  // A null name reopens the same file in append mode. If that fails, the first stream is closed
  // anyway and the result is null, so one check below covers both calls.
  if (m_p_file) m_p_file = std::freopen(nullptr, "a", m_p_file);
  if (!m_p_file) {
    writeLog("LogManager::startup(): Warning! Unable to open file '%s'.", name.c_str());
    return -1;
  }
  flushFileOnCrash(m_p_file);
  Manager::startUp();
  writeLog(LOG_DETAIL, "LogManager::startUp(): successfully started.");
  return 0;
}

void LogManager::shutDown() {
  Manager::shutDown();
  writeLog(LOG_DETAIL, "LogManager::shutDown(): successfully stopped.");
  flushFileOnCrash(nullptr);
  if (m_p_file) {
    std::fclose(m_p_file);
    m_p_file = nullptr;
  }
}

int LogManager::writeLog(int level, const char* fmt, ...) const {
  va_list args;
  va_start(args, fmt);
  int written = writeLine(level, fmt, args);
  va_end(args);
  return written;
}

int LogManager::writeLog(const char* fmt, ...) const {
  va_list args;
  va_start(args, fmt);
  // Passing the current log level as the line's own makes the filter in writeLine() let it through
  // at any verbosity.
  int written = writeLine(m_log_level, fmt, args);
  va_end(args);
  return written;
}

int LogManager::writeLine(int level, const char* fmt, va_list args) const {
  // At log level 5 a LOG_DETAIL line (5) is written and a LOG_FEATURE line (10) is dropped.
  if (m_log_level < level) return 0;
  FILE* p_out = m_p_file ? m_p_file : stderr;
  bool failed = false;
  if (m_log_time_string && std::fprintf(p_out, "%s ", getTimeString()) < 0) failed = true;
  if (m_log_step_count &&
      std::fprintf(p_out, "%4d ", GameManager::getInstance().getStepCount()) < 0) {
    failed = true;
  }
  int written = std::vfprintf(p_out, fmt, args);
  if (written < 0 || std::fputc('\n', p_out) == EOF) failed = true;
  if (m_do_flush || !GameManager::getInstance().isStarted()) std::fflush(p_out);
  return failed ? -1 : written;
}

}  // namespace qx
