/*
 * Records a running game and plays it back through the same two hooks: the input manager's window
 * events and the game manager's end of frame. The recorder files input and world digests under
 * frame numbers until finish() unhooks it and writes them out. The player takes a replay through
 * load() or use(), and start() then restores the seed, ids and node budget before it hooks in.
 * From there feed() hands out the input and frameEnded() compares digests and ends the game. Both
 * of these walk their lists forward only, so they count on frame numbers that rise.
 */
#include "engine/extras/Replay.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/core/platform.h"
#include "engine/core/utility.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"
#include "engine/events/InputManager.h"
#include "engine/world/Object.h"
#include "engine/world/PathManager.h"
#include "engine/world/worldHash.h"

namespace qx {

namespace {

// The setting that keeps the node budget the game was searched with.
const char* const PATH_NODES_KEY = "path_nodes";

// Two decimals are all that is kept and compared: 1.231 and 1.234 would both become "1.23" and
// pass as the same version.
std::string engineVersion() {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(QUORVEX_VERSION));
  return text;
}

// The first match wins. A recording stores the engine's settings ahead of the game's, so a game
// option with an engine key's name is never found. The pointer leads into `settings` and lasts
// only while that list is unchanged.
const std::string* findSetting(const ReplaySettings& settings, const std::string& key) {
  for (const auto& [name, value] : settings)
    if (name == key) return &value;
  return nullptr;
}

// Whatever is not a keyboard event is cast to a mouse event without a check, so callers may pass
// only these two kinds.
ReplayEvent toReplayEvent(const Event& event) {
  ReplayEvent recorded;
  if (event.getType() == KEYBOARD_EVENT) {
    const auto& keyboard = static_cast<const EventKeyboard&>(event);
    recorded.kind = ReplayEvent::KEYBOARD;
    recorded.action = keyboard.getKeyboardAction();
    recorded.code = keyboard.getKey();
  } else {
    const auto& mouse = static_cast<const EventMouse&>(event);
    recorded.kind = ReplayEvent::MOUSE;
    recorded.action = mouse.getMouseAction();
    recorded.code = mouse.getMouseButton();
    recorded.x = mouse.getMousePosition().getX();
    recorded.y = mouse.getMousePosition().getY();
  }
  return recorded;
}

// Rebuilds the event on the stack and sends it through the input manager's onEvent(), so it exists
// only for the length of that call.
void handOut(const ReplayEvent& recorded) {
  InputManager& input = InputManager::getInstance();
  if (recorded.kind == ReplayEvent::KEYBOARD) {
    EventKeyboard keyboard;
    keyboard.setKey(static_cast<Keyboard::Key>(recorded.code));
    keyboard.setKeyboardAction(static_cast<EventKeyboardAction>(recorded.action));
    input.onEvent(&keyboard);
    return;
  }
  EventMouse mouse;
  mouse.setMouseAction(static_cast<EventMouseAction>(recorded.action));
  mouse.setMouseButton(static_cast<Mouse::Button>(recorded.code));
  mouse.setMousePosition(Vector(recorded.x, recorded.y));
  input.onEvent(&mouse);
}

}  // namespace

// The keys are written into replays and matched by name in use(). A key the recording lacks is
// skipped there, so renaming one here silently drops its check for replays already saved.
ReplaySettings engineRunSettings() {
  const Config& config = Config::getInstance();
  return {
      {"window_horizontal_chars", std::to_string(config.getWindowHorizontalChars())},
      {"window_vertical_chars", std::to_string(config.getWindowVerticalChars())},
      {"grid_width", std::to_string(config.getGridWidth())},
      {"grid_height", std::to_string(config.getGridHeight())},
      {"quadtree_depth", std::to_string(config.getQuadtreeDepth())},
      {"quadtree_threshold", std::to_string(config.getQuadtreeThreshold())},
  };
}

std::uint64_t hashFiles(const std::vector<std::string>& paths) {
  // FNV-1a in 64 bits: the offset basis first, then xor and multiply by the prime for each byte.
  // Changing any of it makes use() refuse the replays already saved.
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](unsigned char byte) { hash = (hash ^ byte) * 1099511628211ull; };
  for (const std::string& path : paths) {
    for (char c : path) add(static_cast<unsigned char>(c));
    // The zero byte marks where the name ends; without it, name "ab" with content "c" would hash
    // like name "a" with content "bc".
    add(0);
    std::ifstream in(path, std::ios::binary);
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
      add(static_cast<unsigned char>(*it));
    add(0);
  }
  return hash;
}

ReplayRecorder::ReplayRecorder(std::string path, std::uint64_t assets,
                               const ReplaySettings& settings, std::uint32_t seed, int check_every)
    : m_path(std::move(path)), m_check_every(check_every < 1 ? 1 : check_every) {
  // The seed is settled before it is stored, so the replay holds the one really used, even when it
  // came from the configuration or the clock.
  if (seed == 0) seed = static_cast<std::uint32_t>(Config::getInstance().getRandomSeed());
  if (seed == 0) seed = static_cast<std::uint32_t>(calendarTime());
  m_replay.engine_version = engineVersion();
  m_replay.assets = assets;
  m_replay.seed = seed;
  // Read before the game makes its objects, since playback moves the id counter to this value.
  // Objects created before the recorder are not covered by it.
  m_replay.first_id = Object::getNextId();
  m_replay.settings = engineRunSettings();
  m_replay.settings.emplace_back(PATH_NODES_KEY, std::to_string(REPLAY_PATH_NODES));
  m_replay.settings.insert(m_replay.settings.end(), settings.begin(), settings.end());
  seedRandom(seed);
  PathManager::getInstance().setNodeBudget(REPLAY_PATH_NODES);
  // Both hooks capture `this`, which is why the recorder cannot be copied and must unhook before
  // it goes.
  InputManager::getInstance().setWindowListener([this](const Event& event) { heard(event); });
  GameManager::getInstance().setFrameObserver([this](int frame) { frameEnded(frame); });
  m_hearing = true;
  LogManager::getInstance().writeLog("Replay: recording the game in %s (seed %u)", m_path.c_str(),
                                     static_cast<unsigned>(seed));
}

ReplayRecorder::~ReplayRecorder() {
  stopHearing();
}

void ReplayRecorder::stopHearing() {
  // The flag lets this run once. Without it, the destructor of a finished recorder would clear
  // hooks that a later recorder or player had set.
  if (!m_hearing) return;
  m_hearing = false;
  InputManager::getInstance().setWindowListener({});
  GameManager::getInstance().setFrameObserver({});
  PathManager::getInstance().setNodeBudget(0);
}

void ReplayRecorder::heard(const Event& event) {
  const int frame = GameManager::getInstance().getStepCount();
  // Events of one frame share an entry, and frames without input get none: events at steps 4, 4
  // and 9 make two entries, the first with two events.
  if (m_replay.frames.empty() || m_replay.frames.back().frame != frame)
    m_replay.frames.push_back(ReplayFrame{frame, {}});
  m_replay.frames.back().events.push_back(toReplayEvent(event));
}

void ReplayRecorder::frameEnded(int frame) {
  // Frames count from 0, hence the added one. With a check every 30 frames, digests fall on frames
  // 0, 30, 60 and so on; the constructor raises an interval below 1 to 1, so the remainder never
  // divides by zero.
  m_replay.frame_count = frame + 1;
  if (frame % m_check_every == 0) m_replay.checkpoints.push_back({frame, digestWorld()});
}

int ReplayRecorder::finish() {
  // A second call ends here without a log line. A failed write cannot be tried again either,
  // because hearing has already stopped.
  if (!m_hearing) return -1;
  stopHearing();
  std::string why;
  if (!writeReplayFile(m_path, m_replay, &why)) {
    LogManager::getInstance().writeLog("Replay: Error! The game could not be saved: %s",
                                       why.c_str());
    return -1;
  }
  LogManager::getInstance().writeLog(
      "Replay: saved %d frames in %s (%zu frames with input, %zu checks)", m_replay.frame_count,
      m_path.c_str(), m_replay.frames.size(), m_replay.checkpoints.size());
  return 0;
}

ReplayPlayer::~ReplayPlayer() {
  // A player that was only loaded has set no hooks and must not clear another's. The flag stays
  // set after the last frame, so the hooks remain until this destructor runs.
  if (!m_playing) return;
  InputManager::getInstance().setFeed({});
  GameManager::getInstance().setFrameObserver({});
  PathManager::getInstance().setNodeBudget(0);
}

int ReplayPlayer::load(const std::string& path, std::uint64_t assets, std::string* p_why) {
  Replay replay;
  if (!readReplayFile(path, &replay, p_why)) return -1;
  return use(std::move(replay), assets, p_why);
}

// The first mismatch fills `*p_why`, which must not be null, and returns. m_replay is replaced
// only after every check has passed, so a refused replay leaves the earlier one in place.
int ReplayPlayer::use(Replay replay, std::uint64_t assets, std::string* p_why) {
  if (replay.engine_version != engineVersion()) {
    *p_why = "the replay was recorded by engine version " + replay.engine_version +
             "; this is version " + engineVersion() + ", which may play it another way";
    return -1;
  }
  if (replay.assets != assets) {
    *p_why = "the replay was recorded with other game assets (sprites or sounds differ)";
    return -1;
  }
  // Only the engine's present settings are compared. The game's own options and the node budget
  // are not: the game can read the former through setting(), and start() applies the latter.
  for (const auto& [key, value] : engineRunSettings()) {
    const std::string* p_recorded = findSetting(replay.settings, key);
    if (p_recorded != nullptr && *p_recorded != value) {
      *p_why = "the replay was recorded with " + key + " " + *p_recorded +
               "; this configuration has " + value;
      return -1;
    }
  }
  m_replay = std::move(replay);
  return 0;
}

std::string ReplayPlayer::setting(const std::string& key, const std::string& otherwise) const {
  const std::string* p_value = findSetting(m_replay.settings, key);
  return p_value ? *p_value : otherwise;
}

// Needs a replay accepted by load() or use(), and must run before the game creates objects or
// draws random numbers, or both would differ from the recording.
void ReplayPlayer::start(Keyboard::Key stop_key) {
  m_stop_key = stop_key;
  m_playing = true;
  seedRandom(m_replay.seed);
  Object::skipIdsTo(m_replay.first_id);
  LogManager& log = LogManager::getInstance();
  // The id is read back after the skip; if it is still not the recorded one, playback warns and
  // goes on.
  if (Object::getNextId() != m_replay.first_id)
    log.writeLog("Replay: Warning! The game's objects start at id %d, not %d as recorded.",
                 Object::getNextId(), m_replay.first_id);
  // The constant serves only when the replay kept no budget; a recorded one wins, so changing the
  // constant does not alter how saved games search.
  int nodes = REPLAY_PATH_NODES;
  const std::string recorded_nodes = setting(PATH_NODES_KEY);
  if (!recorded_nodes.empty()) nodes = std::atoi(recorded_nodes.c_str());
  PathManager::getInstance().setNodeBudget(nodes);
  InputManager::getInstance().setFeed([this] { feed(); },
                                      [this](const Event& event) { fromWindow(event); });
  GameManager::getInstance().setFrameObserver([this](int frame) { frameEnded(frame); });
  log.writeLog("Replay: playing %d frames (seed %u)", m_replay.frame_count,
               static_cast<unsigned>(m_replay.seed));
}

void ReplayPlayer::feed() {
  const int frame = GameManager::getInstance().getStepCount();
  const std::vector<ReplayFrame>& frames = m_replay.frames;
  while (m_next_frame < frames.size() && frames[m_next_frame].frame < frame) m_next_frame++;
  // With entries at frames 4 and 9, frame 4 hands out the first and moves on, frames 5 to 8 return
  // here, and frame 9 hands out the second. An entry whose frame has passed is dropped by the loop
  // above, not played late.
  if (m_next_frame >= frames.size() || frames[m_next_frame].frame != frame) return;
  for (const ReplayEvent& recorded : frames[m_next_frame].events) handOut(recorded);
  m_next_frame++;
}

// Receives the real window's input during playback. Everything but a press of the stop key is
// dropped, so it cannot mix with the recorded events.
void ReplayPlayer::fromWindow(const Event& event) {
  if (event.getType() != KEYBOARD_EVENT) return;
  const auto& keyboard = static_cast<const EventKeyboard&>(event);
  if (keyboard.getKey() != m_stop_key || keyboard.getKeyboardAction() != KEY_PRESSED) return;
  LogManager::getInstance().writeLog("Replay: stopped by the player at frame %d",
                                     GameManager::getInstance().getStepCount());
  GameManager::getInstance().setGameOver(true);
}

void ReplayPlayer::frameEnded(int frame) {
  const std::vector<ReplayCheckpoint>& checkpoints = m_replay.checkpoints;
  while (m_next_checkpoint < checkpoints.size() && checkpoints[m_next_checkpoint].frame < frame)
    m_next_checkpoint++;
  if (m_next_checkpoint < checkpoints.size() && checkpoints[m_next_checkpoint].frame == frame) {
    // The digest is taken only at frames that have a checkpoint, so the player follows the
    // recording's interval without knowing it.
    const WorldDigest now = digestWorld();
    const WorldDigest& recorded = checkpoints[m_next_checkpoint].digest;
    m_checked++;
    // Only the first difference is kept, as later ones may just follow from it; later checkpoints
    // still count in m_checked.
    if (m_diverged_at < 0 && !(now == recorded)) {
      m_diverged_at = frame;
      m_divergence = firstDifference(recorded, now);
      // Digests can differ without firstDifference() naming anything, so this keeps the text from
      // being empty after a divergence.
      if (m_divergence.empty()) m_divergence = "the world's hash differs";
      LogManager::getInstance().writeLog("Replay: the game went another way at frame %d: %s", frame,
                                         m_divergence.c_str());
    }
    m_next_checkpoint++;
  }
  // For a frame_count of 61, frame 59 gives 60 and returns, while frame 60 gives 61 and ends the
  // game. m_finished keeps the ending from running twice should more frames follow.
  if (frame + 1 < m_replay.frame_count || m_finished) return;
  m_finished = true;
  LogManager& log = LogManager::getInstance();
  if (m_diverged_at < 0)
    log.writeLog("Replay: played to its end, %d frames; all %d checks alike", m_replay.frame_count,
                 m_checked);
  else
    log.writeLog("Replay: played to its end, %d frames; it went another way at frame %d",
                 m_replay.frame_count, m_diverged_at);
  GameManager::getInstance().setGameOver(true);
}

}  // namespace qx
