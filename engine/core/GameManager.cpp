#include "engine/core/GameManager.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Config.h"
#include "engine/core/LogManager.h"
#include "engine/core/LoopPacer.h"
#include "engine/core/platform.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventStep.h"
#include "engine/events/InputManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/PathManager.h"
#include "engine/world/WorldManager.h"

namespace qx {

namespace {
const char* const BANNER_RULE = "****************************************************";
const int WORKING_DIRECTORY_BUFFER = 256;

// The engine's managers after the log, in the order they start; they stop in the reverse
// order. Adding a manager is one entry.
struct EngineManager {
  Manager& (*manager)();
  const char* started;  // logged at level 1
  const char* failed;   // logged when it does not start
  const char* stopped;  // logged at level 1
  std::string (*why)();  // what failed, for the player
};

const EngineManager ENGINE_MANAGERS[] = {
    {[]() -> Manager& { return DisplayManager::getInstance(); }, "Display manager started.",
     "GameManager::startUp(): Error! Starting display manager.", "Display manager stopped",
     []() -> std::string {
       const std::string& why = DisplayManager::getInstance().getStartUpFailure();
       return why.empty() ? "the display could not start" : why;
     }},
    {[]() -> Manager& { return InputManager::getInstance(); }, "Input manager started.",
     "GameManager::startUp(): Error! Starting input manager.", "Input manager stopped",
     []() -> std::string { return "the input manager could not start"; }},
    // The network manager joins here, after the input manager.
    {[]() -> Manager& { return ResourceManager::getInstance(); }, "Resource manager started.",
     "GameManager::startUp(): Error! Starting resource manager.", "Resource manager stopped",
     []() -> std::string { return "the resource manager could not start"; }},
    {[]() -> Manager& { return WorldManager::getInstance(); }, "World manager started.",
     "GameManager::startUp(): Error starting world manager.", "World manager stopped",
     []() -> std::string { return "the world manager could not start"; }},
    {[]() -> Manager& { return PathManager::getInstance(); }, "Path manager started.",
     "GameManager::startUp(): Error starting path manager.", "Path manager stopped",
     []() -> std::string { return "the path manager could not start"; }},
};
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
  log.writeLog(1, "Working directory:");
  log.writeLog(1, "  %s", directory.c_str());
  log.writeLog(1, "Log Manager started.");

  m_frame_time = config.getFrameTime();
  log.writeLog(5, "GameManager::startUp(): frame time is %d milliseconds", m_frame_time);

  for (const EngineManager& entry : ENGINE_MANAGERS) {
    if (entry.manager().startUp() != 0) {
      log.writeLog("%s", entry.failed);
      m_failure = entry.why();
      return -1;
    }
    log.writeLog(1, "%s", entry.started);
  }

  // The world and the view start as large as the window, in character cells.
  const DisplayManager& display = DisplayManager::getInstance();
  WorldManager& world_manager = WorldManager::getInstance();
  Box screen(Vector(0, 0), static_cast<float>(display.getHorizontalChars()),
             static_cast<float>(display.getVerticalChars()));
  world_manager.setBoundary(screen);
  world_manager.setView(screen);
  world_manager.setViewSlack(Vector(1.0f / 3.0f, 1.0f / 3.0f));

  long long seed = config.getRandomSeed();
  if (seed == 0) seed = calendarTime();
  if (static_cast<std::uint32_t>(seed) != 0xFFFFFFFFu) {
    log.writeLog(10, "GameManager()::startUp(): srand() seed with %d", static_cast<int>(seed));
    std::srand(static_cast<unsigned int>(seed));
  }

  if (requestTimerResolution() == TIMER_NOT_ACCEPTED) {
    log.writeLog(1, "GameManager()::startUp(): Warning!  timeBeginPeriod() cannot accept 1 msec.");
  }

  m_game_over = false;
  Manager::startUp();
  log.writeLog(1, "GameManager successfully started.");
  return 0;
}

void GameManager::run() {
  LogManager& log = LogManager::getInstance();
  Clock clock;
  log.writeLog(1, "GameManager::run(): starting game loop");
  m_game_over = false;
  // A game over from before this loop is forgotten, and so is the wake it left.
  clearWake();
  m_step_count = 0;
  LoopPacer pacer(m_frame_time);
  WorldManager& world_manager = WorldManager::getInstance();
  DisplayManager& display_manager = DisplayManager::getInstance();
  InputManager& input_manager = InputManager::getInstance();
  PathManager& path_manager = PathManager::getInstance();

  do {
    clock.delta();
    EventStep step(m_step_count);
    onEvent(&step);

    display_manager.presentFrame();
    input_manager.getInput();
    world_manager.update();
    world_manager.draw();
    // The network takes its turn here, as it joins the engine.
    // Searching gets most of what is left of the frame; lateness is judged after it.
    path_manager.cycle(pacer.pathBudget(clock.split()));

    std::int64_t work = clock.split();
    std::int64_t remaining = pacer.remaining(work);
    if (remaining > 0) {
      // A stop asked for in this frame ends it now: the sleep is skipped, or cut short when
      // the request comes while it lasts.
      if (!m_game_over && !m_stop_requested) {
        std::int64_t before = clock.split();
        sleepUnlessWoken(remaining / 1000);
        pacer.slept(remaining, clock.split() - before);
      }
    } else if (pacer.ranLate(m_step_count)) {
      log.writeLog("GameManager::run(): Can't keep up! frame_time %d ms, split %d ms", m_frame_time,
                   static_cast<int>(work / 1000));
    }
    m_step_count++;
  } while (!m_game_over && !m_stop_requested);

  log.writeLog(1, "GameManager::run(): end of game loop");
}

void GameManager::setGameOver(bool game_over) {
  m_game_over = game_over;
  if (game_over) wakeSleep();
}

void GameManager::requestStop() {
  m_stop_requested = true;
  wakeSleep();
}

void GameManager::shutDown() {
  LogManager& log = LogManager::getInstance();
  m_game_over = true;
  if (releaseTimerResolution() == TIMER_NOT_ACCEPTED) {
    log.writeLog(1, "GameManager()::shutDown(): Warning! timeEndPeriod() cannot accept 1 msec.");
  }

  for (int i = static_cast<int>(std::size(ENGINE_MANAGERS)) - 1; i >= 0; i--) {
    Manager& manager = ENGINE_MANAGERS[i].manager();
    if (!manager.isStarted()) continue;
    manager.shutDown();
    log.writeLog(1, "%s", ENGINE_MANAGERS[i].stopped);
  }

  log.writeLog("%s", BANNER_RULE);
  log.writeLog("** Game engine stopped **");
  if (log.isStarted()) log.shutDown();
  Manager::shutDown();
}

}  // namespace qx
