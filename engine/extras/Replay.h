// Replays: a game recorded as the input the window gave it, and played back in its place to the
// very same frames. The loop runs at a fixed rate, the random numbers start from a seed the
// replay keeps, path searches are budgeted in nodes rather than milliseconds while a game is
// recorded or played, and nothing in the world reads the clock, so the same input at the same
// frames makes the same game. The recording keeps the world's digest every few frames; playing
// compares them and says where the game first went another way.
//
// Neither is a world object: each hooks itself into the input manager and the game manager's
// frames for as long as it lives. The game owns them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/events/EventKeyboard.h"
#include "engine/extras/replayFile.h"

namespace qx {

class Event;

// Frames between two of the world's digests in a recording.
const int REPLAY_CHECK_EVERY = 30;
// Nodes searched a frame while a game is recorded or played (a search of the whole default
// window fits in one frame).
const int REPLAY_PATH_NODES = 2000;

using ReplaySettings = std::vector<std::pair<std::string, std::string>>;

// The engine's settings that change how a game goes (the world's size in cells, the grid), as
// the configuration has them now.
ReplaySettings engineRunSettings();

// One 64-bit hash of the files' names and bytes, in order: a game's assets. A file that cannot
// be read counts by its name alone.
std::uint64_t hashFiles(const std::vector<std::string>& paths);

class ReplayRecorder {
 public:
  // Starts recording the game that begins now: the random numbers start again from `seed` (0:
  // from the configuration's random_seed, or the clock when that is 0 too), searches are
  // budgeted in nodes, and the window's input and the end of every frame are heard. `settings`
  // are the game's own that change a run (its options), kept beside the engine's.
  ReplayRecorder(std::string path, std::uint64_t assets, const ReplaySettings& settings,
                 std::uint32_t seed = 0, int check_every = REPLAY_CHECK_EVERY);
  // Stops hearing; a recording not finished is not written.
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // Stops hearing and writes the file: 0, or -1 with a log line. Once.
  int finish();
  const Replay& getReplay() const { return m_replay; }
  const std::string& getPath() const { return m_path; }

 private:
  void heard(const Event& event);
  void frameEnded(int frame);
  void stopHearing();

  std::string m_path;
  int m_check_every;
  Replay m_replay;
  bool m_hearing = false;
};

class ReplayPlayer {
 public:
  ReplayPlayer() = default;
  // Stops feeding the input manager.
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  // Reads the replay and checks that this program can play it as it was played (the engine's
  // version, the game's assets, the engine's settings that change a run): 0, or -1 with one
  // line for the player in `*p_why`.
  [[nodiscard]] int load(const std::string& path, std::uint64_t assets, std::string* p_why);
  // The same for a replay already read.
  [[nodiscard]] int use(Replay replay, std::uint64_t assets, std::string* p_why);
  const Replay& getReplay() const { return m_replay; }
  // A setting the recording kept (a game's option), or `otherwise`.
  std::string setting(const std::string& key, const std::string& otherwise = "") const;

  // Plays the replay in the game that begins now: the random numbers start from its seed, the
  // game's objects get the ids they had, the window's keyboard and mouse are set aside for the
  // recorded input (the window's `stop_key` ends the game), every digest is compared, and the
  // game ends after the recording's last frame.
  void start(Keyboard::Key stop_key = Keyboard::Q);

  // The frame at which the world first differed from the recording, and how; -1 and "" while
  // it has not.
  int getDivergedAt() const { return m_diverged_at; }
  const std::string& getDivergence() const { return m_divergence; }
  // Digests compared so far, and whether the recording was played to its end.
  int getChecked() const { return m_checked; }
  bool isFinished() const { return m_finished; }

 private:
  void feed();
  void fromWindow(const Event& event);
  void frameEnded(int frame);

  Replay m_replay;
  Keyboard::Key m_stop_key = Keyboard::Q;
  bool m_playing = false;
  size_t m_next_frame = 0;       // of m_replay.frames
  size_t m_next_checkpoint = 0;  // of m_replay.checkpoints
  int m_checked = 0;
  int m_diverged_at = -1;
  std::string m_divergence;
  bool m_finished = false;
};

}  // namespace qx
