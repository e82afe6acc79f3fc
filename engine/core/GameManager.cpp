/*
 * Brings the engine up, paces its main loop and takes it down again. startUp() reads the
 * configuration, opens the log and walks the manager table from engineParts(); shutDown() walks
 * the same table backwards. In between, run() repeats frames of stepping, other turns, path
 * searching, observer and sleep until one of two atomic flags is set; their setters also wake the
 * sleep. startUp() has to come first, since it sets the frame time that paces the loop.
 */
#include "engine/core/GameManager.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Config.h"
#include "engine/core/LogManager.h"
#include "engine/core/LoopPacer.h"
#include "engine/core/engineParts.h"
#include "engine/core/platform.h"
#include "engine/core/utility.h"
#include "engine/events/EventStep.h"

namespace qx {

namespace {
const char* const BANNER_RULE = "****************************************************";
const int WORKING_DIRECTORY_BUFFER = 256;
}  // namespace

GameManager::GameManager()
    : m_game_over(false), m_stop_requested(false), m_frame_time(0), m_step_count(0) {
  setType("GameManager");
}

GameManager& GameManager::getInstance() {
  static GameManager instance;
  return instance;
}

bool GameManager::isValid(std::string event_type) {
  return event_type == STEP_EVENT;
}

int GameManager::startUp() {
  LogManager& log = LogManager::getInstance();
  if (isStarted()) {
    log.writeLog("%s::startup(): Warning! %s already started.", getType().c_str(),
                 getType().c_str());
    return -1;
  }
  Config& config = Config::getInstance();
  // Loaded before the log starts, because LogManager::startUp() may take its file name from the
  // configuration.
  config.loadConfig("");
  m_failure.clear();
  if (log.startUp() != 0) {
    log.writeLog("GameManager::startUp(): Error! Starting log manager.");
    m_failure = "the log file '" + log.getFileName() + "' could not be opened";
    return -1;
  }
  log.writeLog("%s", BANNER_RULE);
  log.writeLog("** Quorvex version %.2f **", static_cast<double>(QUORVEX_VERSION));
  log.writeLog("** Game engine started **");
  log.writeLog("%s", BANNER_RULE);
  config.logConfig();

  std::string directory;
  if (workingDirectory(directory, WORKING_DIRECTORY_BUFFER) != 0)
    directory = "(full path too long)";
  log.writeLog(LOG_PROGRESS, "Working directory:");
  log.writeLog(LOG_PROGRESS, "  %s", directory.c_str());
  log.writeLog(LOG_PROGRESS, "Log Manager started.");

  m_frame_time = config.getFrameTime();
  log.writeLog(LOG_DETAIL, "GameManager::startUp(): frame time is %d milliseconds", m_frame_time);

  const EngineParts& parts = engineParts();
  for (int i = 0; i < parts.manager_count; i++) {
    const EngineManager& entry = parts.managers[i];
    if (entry.wanted != nullptr && !entry.wanted()) continue;
    if (entry.manager().startUp() != 0) {
      log.writeLog("%s", entry.failed);
      m_failure = entry.why();
      return -1;
    }
    log.writeLog(LOG_PROGRESS, "%s", entry.started);
  }

  // The world and the view start as large as the window, in character cells.
  parts.afterStartUp();

  long long seed = config.getRandomSeed();
  if (seed == 0) seed = calendarTime();
  // calendarTime() answers -1 when the time is unknown, and the low 32 bits of -1 are 0xFFFFFFFF:
  // seedRandom() is then not called. A configured seed of -1 takes the same path, while 0 asks for
  // the time.
  if (static_cast<std::uint32_t>(seed) != 0xFFFFFFFFu) {
    log.writeLog(LOG_FEATURE, "GameManager()::startUp(): srand() seed with %d",
                 static_cast<int>(seed));
    seedRandom(static_cast<unsigned int>(seed));
  }

  if (requestTimerResolution() == TIMER_NOT_ACCEPTED) {
    log.writeLog(LOG_PROGRESS,
                 "GameManager()::startUp(): Warning!  timeBeginPeriod() cannot accept 1 msec.");
  }

  m_game_over = false;
  // Marked as started only here: until then writeLine() flushes each line, and a start-up that
  // failed half way leaves isStarted() false.
  Manager::startUp();
  log.writeLog(LOG_PROGRESS, "GameManager successfully started.");
  return 0;
}

void GameManager::run() {
  LogManager& log = LogManager::getInstance();
  Clock clock;
  log.writeLog(LOG_PROGRESS, "GameManager::run(): starting game loop");
  // m_stop_requested is left alone, so a stop asked for before run() still ends the loop after one
  // frame, although its wake is cleared below.
  m_game_over = false;
  m_paused = false;
  // A game over from before this loop is forgotten, and so is the wake it left.
  clearWake();
  m_step_count = 0;
  LoopPacer pacer(m_frame_time);
  const EngineParts& parts = engineParts();

  do {
    clock.delta();
    // Decided once per frame: an object that pauses the game during its step event still gets this
    // frame's world update, because frameTurns() receives the value taken here.
    const bool loop_steps = m_stepping == LOOP_STEPS;
    const bool steps = loop_steps && !m_paused;
    if (steps) {
      stepWorld(m_step_count);
    } else if (!loop_steps && m_outside_turn) {
      // A copy: the turn may change the stepping, or end the mode, while it runs.
      const std::function<void()> outside_turn = m_outside_turn;
      outside_turn();
    }
    parts.frameTurns(steps);
    // Searching gets most of what is left of the frame; lateness is judged after it.
    parts.pathTurn(pacer.pathBudget(clock.split()));
    if (m_frame_observer) {
      // A copy: the observer may set another one, or none, while it runs.
      const std::function<void(int)> observer = m_frame_observer;
      observer(m_step_count);
    }

    std::int64_t work = clock.split();
    std::int64_t remaining = pacer.remaining(work);
    if (remaining > 0) {
      // A stop asked for in this frame ends it now: the sleep is skipped, or cut short when
      // the request comes while it lasts.
      if (!m_game_over && !m_stop_requested) {
        std::int64_t before = clock.split();
        // Whole milliseconds only: with 12700 microseconds left it asks for 12 ms, while slept()
        // gets the full 12700 to compare with the measured time.
        sleepUnlessWoken(remaining / 1000);
        pacer.slept(remaining, clock.split() - before);
      }
    } else if (pacer.ranLate(m_step_count)) {
      log.writeLog("GameManager::run(): Can't keep up! frame_time %d ms, split %d ms", m_frame_time,
                   static_cast<int>(work / 1000));
    }
    m_step_count++;
  } while (!m_game_over && !m_stop_requested);

  log.writeLog(LOG_PROGRESS, "GameManager::run(): end of game loop");
}

void GameManager::setStepping(Stepping stepping, std::function<void()> outside_turn) {
  m_stepping = stepping;
  // Keeps the rule that a non-empty m_outside_turn implies STEPPED_FROM_OUTSIDE.
  m_outside_turn = stepping == STEPPED_FROM_OUTSIDE ? std::move(outside_turn) : nullptr;
}

void GameManager::stepWorld(int frame) {
  EventStep step(frame);
  onEvent(&step);
}

void GameManager::updateWorld() {
  engineParts().updateWorld();
}

void GameManager::setGameOver(bool game_over) {
  // The flag is set before the wake: the other way round, the loop could wake, find the flag still
  // false and run another frame. Clearing the flag wakes nothing.
  m_game_over = game_over;
  if (game_over) wakeSleep();
}

void GameManager::requestStop() {
  m_stop_requested = true;
  wakeSleep();
}

void GameManager::catchStopSignals() {
  // The lambda captures nothing, so it converts to the plain function pointer wanted here; the
  // qx:: prefix picks the platform function over this method of the same name.
  qx::catchStopSignals([] { GameManager::getInstance().requestStop(); });
}

void GameManager::shutDown() {
  LogManager& log = LogManager::getInstance();
  m_game_over = true;
  if (releaseTimerResolution() == TIMER_NOT_ACCEPTED) {
    log.writeLog(LOG_PROGRESS,
                 "GameManager()::shutDown(): Warning! timeEndPeriod() cannot accept 1 msec.");
  }

  const EngineParts& parts = engineParts();
  for (int i = parts.manager_count - 1; i >= 0; i--) {
    Manager& manager = parts.managers[i].manager();
    // Skips managers the configuration did not want and those a failed startUp() never reached.
    if (!manager.isStarted()) continue;
    manager.shutDown();
    log.writeLog(LOG_PROGRESS, "%s", parts.managers[i].stopped);
  }

  log.writeLog("%s", BANNER_RULE);
  log.writeLog("** Game engine stopped **");
  if (log.isStarted()) log.shutDown();
  Manager::shutDown();
}

}  // namespace qx
