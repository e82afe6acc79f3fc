// Halvorn's entry: reads the options (game/Options.h; `halvorn --help` lists them) before it
// starts anything, starts the engine and the game, runs the game loop until the game ends, and
// stops everything again.
//
// The game's flow, and which class does each step. Many steps happen in destructors: an object
// marked for deletion ends its part of the game when the world deletes it, at the end of that
// frame's update, so that nothing is torn down while it is still being stepped or drawn.
//   Start     main() starts the engine and LevelManager (which builds the five levels, their
//             walls inactive), shows the splash and puts up GameStart and DemoDirector.
//             P on GameStart -> GameStart::start(): the heads-up views (MissileCount, TimerView),
//             the MissileSilo with its Reticle, and LevelManager::findLevel(FIRST_LEVEL)->start()
//             (walls active, a new Target). GameStart stays, inactive, for the next game.
//   Play      MissileSilo fires a Missile at each left click ("missileFired": the count goes
//             down). ~Missile tells "missileDestroyed" and leaves an Explosion; a silo out of
//             missiles then tells "missileOut", and the Target fires a LaserBlast, as it
//             does when its own countdown ends.
//   Clear     Missile::hit on the target deletes both and puts up a LevelClearScreen; ~Target
//             tells "targetDestroyed" (the silo holds fire). ~LevelClearScreen, 4 s later, calls
//             LevelManager::nextLevel() (the next level's walls and target, or the WinScreen
//             after the last) and tells "levelClear" (fire resumes, the timer restarts).
//   Loss      ~LaserBlast, when the blast reaches the silo or leaves the world, takes the field
//             away (the types listed in LaserBlast.cpp; ~MissileSilo takes the reticle),
//             calls LevelManager::reset() and puts up GameOver; ~GameOver brings GameStart back.
//   Win       WinScreen ends the program (game over) after 264 steps or on Q.
//   Keys      PlayerControls, for the program's life: Escape/P pause a game being played (the
//             game manager's pause: no steps, no moves, animations held), M and -/+ the sound,
//             H/F1 the keys.
//   Demo      DemoDirector starts an Autopilot game after a quiet spell on the start screen (or
//             at once with --demo) and takes it away again on a key (DemoDirector::endDemo).
// Objects are found by the type names in game/typeNames.h.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/Quorvex.h"
#include "game/BestTimes.h"
#include "game/DemoDirector.h"
#include "game/FrameRecorder.h"
#include "game/GameStart.h"
#include "game/LevelManager.h"
#include "game/Options.h"
#include "game/PlayerControls.h"
#include "game/SoundSettings.h"
#include "game/assets.h"
#include "game/mirrored.h"
#include "game/typeNames.h"

namespace {

const char* const GAME_DEFAULTS = "window_title:Halvorn,";

// A game that wants a window but has none could not be seen or quit.
bool windowMissing() {
  const qx::DisplayManager& display = qx::DisplayManager::getInstance();
  return !qx::Config::getInstance().getHeadless() && !display.hasWindow() && !display.isTerminal();
}

// Where the game is shown: in the terminal when asked for (--terminal), or when there is no
// display to open a window on but the program runs in a terminal (over SSH, say).
void chooseDisplay(const Options& options) {
  qx::Config& config = qx::Config::getInstance();
  if (options.terminal ||
      (!config.getHeadless() && !config.getTerminal() &&
       !qx::DisplayManager::windowSystemAvailable() && qx::DisplayManager::terminalAvailable()))
    config.loadConfig(std::string(GAME_DEFAULTS) + "display:terminal,");
}

// Says in one line on standard error why the game cannot run, stops what did start and gives
// the program's exit status.
int cannotRun(const std::string& why) {
  LevelManager& level_manager = LevelManager::getInstance();
  if (level_manager.isStarted()) level_manager.shutDown();
  // Said once the engine has stopped: a game shown in a terminal has given it back by then.
  qx::GameManager::getInstance().shutDown();
  std::fprintf(stderr, "halvorn: %s\n", why.c_str());
  return 1;
}

// Only Q does anything in a watcher: it closes it.
class WatcherKeys : public qx::Object {
 public:
  WatcherKeys() {
    setType(WATCHER_KEYS_TYPE);
    setSolidness(qx::SPECTRAL);
    setVisible(false);
    registerInterest(qx::KEYBOARD_EVENT);
  }
  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() != qx::KEYBOARD_EVENT) return 0;
    const auto* p_key = static_cast<const qx::EventKeyboard*>(p_e);
    if (p_key->getKey() == qx::Keyboard::Q && p_key->getKeyboardAction() == qx::KEY_PRESSED)
      qx::GameManager::getInstance().setGameOver();
    return 1;
  }
};

// Records the frames as the options ask, numbered as the mirror numbers them when there is one.
void record(const Options& options, const qx::WorldMirror* p_mirror) {
  if (options.record_folder.empty()) return;
  std::function<int()> frame_shown;
  if (p_mirror != nullptr) frame_shown = [p_mirror] { return p_mirror->getFrameShown(); };
  new FrameRecorder(options.record_folder, options.record_every, options.record_pairs, frame_shown,
                    options.record_cells);
}

// What the player is told when a watch ended badly; empty when it ended well (the served game
// ended, or the watcher quit).
std::string watchFailure(qx::WorldMirror::WatchEnd end, const std::string& where) {
  switch (end) {
    case qx::WorldMirror::SERVER_GONE:
      return "the game at " + where + " went away.";
    case qx::WorldMirror::SERVER_FULL:
      return "the game at " + where + " has all the watchers it takes (" +
             std::to_string(qx::MAX_WATCHERS) + "); try again later.";
    case qx::WorldMirror::STREAM_REFUSED:
      return "the game at " + where + " sent what a watcher cannot show (see quorvex.log).";
    case qx::WorldMirror::SERVER_QUIET:
      return "nothing came from the game at " + where + " for " +
             std::to_string(qx::Config::getInstance().getWatchTimeout() / 1000) +
             " s (watch_timeout); giving up.";
    case qx::WorldMirror::FORMAT_DIFFERS:
      return "the game at " + where +
             " speaks another watch format than this watcher: one of them is another version of "
             "halvorn (see quorvex.log).";
    default:
      return "";
  }
}

// Connects to the served game and shows it until it ends or Q is pressed: 0, or 1 (on standard
// error) when the game cannot be reached or the watch ends badly.
int watch(const Options& options) {
  const std::string& where = options.watch;
  std::string host;
  int port = 0;
  splitHostAndPort(where, &host, &port);  // checked as the options were read
  qx::NetworkManager& network = qx::NetworkManager::getInstance();
  if (!network.isStarted())
    return cannotRun("watching needs networking (it is off in qx-config.txt).");
  int sock = network.connect(host, port);
  if (sock < 0) return cannotRun("no served game at " + where + " (see quorvex.log).");
  auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::WATCH, sock, where);
  record(options, p_mirror);
  new WatcherKeys;
  qx::GameManager::getInstance().run();
  // Asked before the world, which owns the mirror, goes.
  const std::string failure = watchFailure(p_mirror->getWatchEnd(), where);
  if (!failure.empty()) return cannotRun(failure);
  LevelManager::getInstance().shutDown();
  qx::GameManager::getInstance().shutDown();
  return 0;
}

// What changes how the game goes and what it shows, as a replay keeps it: the options, the
// player's records (the level-clear screen says NEW BEST against them) and the sound settings
// (the volume shown when it changes).
qx::ReplaySettings gameSettings(const Options& options, const SoundSettings& sound) {
  const BestTimes* p_records = BestTimes::game();
  return {{"demo", options.demo ? "1" : "0"},
          {"idle_steps", std::to_string(options.idle_steps)},
          {"best_times", p_records ? p_records->text() : ""},
          {"volume", std::to_string(sound.getVolume())},
          {"muted", sound.isMuted() ? "1" : "0"}};
}

// A replay's game is played with the options it was recorded with.
void takeReplayOptions(const qx::ReplayPlayer& player, Options& options) {
  options.demo = player.setting("demo") == "1";
  const int idle_steps = std::atoi(player.setting("idle_steps").c_str());
  if (idle_steps > 0) options.idle_steps = idle_steps;
}

// The sound settings the replayed game had, for this run only.
SoundSettings replaySound(const qx::ReplayPlayer& player) {
  SoundSettings sound("");
  sound.setVolume(std::atoi(player.setting("volume", "100").c_str()));
  sound.setMuted(player.setting("muted") == "1");
  return sound;
}

// What the game ends with once its loop is over: a replay saved, a replay that went its way.
int replayStatus(qx::ReplayRecorder* p_recorder, const qx::ReplayPlayer* p_player) {
  int status = 0;
  if (p_recorder && p_recorder->finish() != 0) {
    std::fprintf(stderr,
                 "halvorn: the game could not be saved as a replay in %s (see quorvex.log).\n",
                 p_recorder->getPath().c_str());
    status = 1;
  }
  if (p_player && p_player->getDivergedAt() >= 0) {
    std::fprintf(stderr, "halvorn: the replay went another way at frame %d: %s.\n",
                 p_player->getDivergedAt(), p_player->getDivergence().c_str());
    status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const OptionsRead read = readOptions(argc, argv);
  if (!read.error.empty()) {
    std::fprintf(stderr, "halvorn: %s\n", read.error.c_str());
    return USAGE_STATUS;
  }
  if (read.options.help) {
    std::fputs(optionsHelp().c_str(), stdout);
    return 0;
  }
  Options options = read.options;
  qx::GameManager& game_manager = qx::GameManager::getInstance();
  qx::LogManager& log_manager = qx::LogManager::getInstance();
  LevelManager& level_manager = LevelManager::getInstance();

  // The game's own defaults, which its configuration file (if any) may change: started from
  // where ./play puts it, with no file there, the window is still Halvorn's.
  qx::Config::getInstance().loadConfig(GAME_DEFAULTS);
  chooseDisplay(options);
  // A game whose engine did not start would run blind (or write its complaints for ever).
  if (game_manager.startUp() != 0) {
    log_manager.writeLog("Error starting the game manager");
    if (windowMissing() && !qx::DisplayManager::windowSystemAvailable())
      return cannotRun("no display found; the game needs a window to play in.");
    return cannotRun("the engine could not start: " + game_manager.getStartUpFailure() + ".");
  }
  if (windowMissing()) return cannotRun("no display found; the game needs a window to play in.");
  if (level_manager.startUp() != 0) {
    log_manager.writeLog("Error starting level manager");
    return cannotRun("the level manager could not start.");
  }
  if (qx::Config::getInstance().getSignals()) game_manager.catchStopSignals();

  log_manager.setFlush(true);
  log_manager.writeLog("Welcome to Halvorn. A game by Quenn and Tarv");
  loadResources();
  registerMirroredTypes();
  if (!options.watch.empty()) return watch(options);
  qx::ReplayPlayer player;
  const bool replaying = !options.replay.empty();
  // The assets' hash reads every asset file: only a replay saved or played needs it.
  const std::uint64_t assets =
      replaying || !options.save_replay.empty() ? qx::hashFiles(assetFiles()) : 0;
  if (replaying) {
    std::string why;
    if (player.load(options.replay, assets, &why) != 0)
      return cannotRun("cannot play the replay " + options.replay + ": " + why + ".");
    takeReplayOptions(player, options);
  }
  // A replayed game is not the player's: it never counts for the records.
  if (replaying)
    BestTimes::keepInMemory(player.setting("best_times"));
  else
    BestTimes::keep(BestTimes::playerFolder());
  qx::WorldMirror* p_mirror = nullptr;
  if (options.serve) {
    qx::NetworkManager& network = qx::NetworkManager::getInstance();
    if (!network.isStarted())
      return cannotRun("serving needs networking (it is off in qx-config.txt).");
    if (network.listen(options.serve_port, options.serve_address) != 0)
      return cannotRun("cannot serve on " + options.serve_address + " port " +
                       std::to_string(options.serve_port) + " (see quorvex.log).");
    p_mirror = new qx::WorldMirror(qx::WorldMirror::SERVE);
  }
  // The demo goes straight to its game, and so does a replay.
  if (!options.demo && !replaying) qx::splash();
  record(options, p_mirror);
  // The game that is saved or replayed begins here, with its first objects.
  std::unique_ptr<qx::ReplayRecorder> p_recorder;
  if (!options.save_replay.empty()) {
    SoundSettings sound(BestTimes::playerFolder());
    sound.load();
    p_recorder = std::make_unique<qx::ReplayRecorder>(options.save_replay, assets,
                                                      gameSettings(options, sound));
  }
  if (replaying) player.start();
  new GameStart;
  new DemoDirector(options.demo, options.idle_steps);
  // A replay's sound keys change the sound of this run only.
  if (replaying)
    new PlayerControls(replaySound(player));
  else
    new PlayerControls(BestTimes::playerFolder());

  game_manager.run();

  const int status = replayStatus(p_recorder.get(), replaying ? &player : nullptr);
  level_manager.shutDown();
  game_manager.shutDown();
  return status;
}
