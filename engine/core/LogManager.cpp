#include "engine/core/LogManager.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/utility.h"

namespace qx {

namespace {

// A crash keeps the lines written so far: the signals of a program that went wrong write out
// what the log file still holds, then go on to whatever handled them before (the default,
// which ends the program, or a sanitizer's report).
const int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int CRASH_SIGNAL_COUNT = sizeof(CRASH_SIGNALS) / sizeof(CRASH_SIGNALS[0]);
FILE* volatile g_p_crash_log = nullptr;
struct sigaction g_before_crash[CRASH_SIGNAL_COUNT];

void flushOnCrash(int signal, siginfo_t* p_info, void* p_context) {
  FILE* p_file = g_p_crash_log;
  // Without the stream's lock: the crash may have come while it was held.
  if (p_file) fflush_unlocked(p_file);
  for (int i = 0; i < CRASH_SIGNAL_COUNT; i++) {
    if (CRASH_SIGNALS[i] != signal) continue;
    const struct sigaction& before = g_before_crash[i];
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
      before.sa_sigaction(signal, p_info, p_context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
      before.sa_handler(signal);
    } else {
      // Delivered again once this handler returns, with the default action.
      std::signal(signal, SIG_DFL);
      std::raise(signal);
    }
    return;
  }
}

void catchCrashes(FILE* p_file) {
  g_p_crash_log = p_file;
  struct sigaction action {};
  action.sa_sigaction = flushOnCrash;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < CRASH_SIGNAL_COUNT; i++)
    sigaction(CRASH_SIGNALS[i], &action, &g_before_crash[i]);
}

void releaseCrashes() {
  if (!g_p_crash_log) return;
  g_p_crash_log = nullptr;
  for (int i = 0; i < CRASH_SIGNAL_COUNT; i++)
    sigaction(CRASH_SIGNALS[i], &g_before_crash[i], nullptr);
}

}  // namespace

LogManager::LogManager()
    : m_do_flush(false),
      m_log_level(0),
      m_log_time_string(true),
      m_log_step_count(true),
      m_p_file(nullptr) {
  setType("LogManager");
}

LogManager::~LogManager() {
  releaseCrashes();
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
  m_file_name = name;
  m_p_file = std::fopen(name.c_str(), "w");
  if (!m_p_file) {
    writeLog("LogManager::startup(): Warning! Unable to open file '%s'.", name.c_str());
    return -1;
  }
  catchCrashes(m_p_file);
  Manager::startUp();
  writeLog(5, "LogManager::startUp(): successfully started.");
  return 0;
}

void LogManager::shutDown() {
  Manager::shutDown();
  writeLog(5, "LogManager::shutDown(): successfully stopped.");
  releaseCrashes();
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
  int written = writeLine(m_log_level, fmt, args);
  va_end(args);
  return written;
}

int LogManager::writeLine(int level, const char* fmt, va_list args) const {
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
