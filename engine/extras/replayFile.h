// A replay as data, and its file: a game saved as the input the input manager handed out frame
// by frame, with everything else that decides how the game goes (the random seed, the settings
// that change a run, the engine's version and the game's assets), and the world's digest every
// few frames so that playing it back can tell where it went another way. Pure functions from
// bytes to a replay and back; reading never trusts the bytes (see the README for the format:
// held keys and buttons cost a few bytes however long they are held, and each checkpoint stores
// only the objects that changed since the one before).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/world/worldHash.h"

namespace qx {

// The format byte written after the magic; a file with another is refused.
const int REPLAY_FORMAT = 1;
// The largest file that is read: a long game of a busy player is well under a megabyte.
const std::size_t REPLAY_MAX_BYTES = 64u << 20;

// One keyboard or mouse event as it was handed out.
struct ReplayEvent {
  enum Kind : std::uint8_t { KEYBOARD = 0, MOUSE = 1 };
  Kind kind = KEYBOARD;
  int action = 0;  // EventKeyboardAction (keyboard) or EventMouseAction (mouse)
  int code = 0;    // Keyboard::Key (keyboard) or Mouse::Button (mouse)
  float x = 0;     // the mouse's position in world cells (mouse only)
  float y = 0;
  bool operator==(const ReplayEvent& other) const = default;
};

// The events of one frame, in the order they were handed out.
struct ReplayFrame {
  int frame = 0;
  std::vector<ReplayEvent> events;
  bool operator==(const ReplayFrame& other) const = default;
};

struct ReplayCheckpoint {
  int frame = 0;  // the digest was taken at the end of this frame
  WorldDigest digest;
  bool operator==(const ReplayCheckpoint& other) const = default;
};

struct Replay {
  std::string engine_version;  // "4.22"
  std::uint64_t assets = 0;    // hash of the game's asset files
  std::uint32_t seed = 0;      // the random numbers start from it
  int first_id = 1;            // the id the world's next object gets when the game starts
  // Settings that change how a run goes, as key and value ("window_horizontal_chars", "80").
  std::vector<std::pair<std::string, std::string>> settings;
  std::vector<ReplayFrame> frames;            // frames with events only, ascending
  std::vector<ReplayCheckpoint> checkpoints;  // ascending
  int frame_count = 0;  // frames played; playing ends after frame frame_count - 1
  bool operator==(const Replay& other) const = default;
};

// The file's bytes. A replay that breaks the rules above (frames or checkpoints out of order or
// past frame_count, digests not by id ascending, unknown keys) is written as it is, and reading
// it back refuses it: a file never reads back as a game other than the one written.
std::string encodeReplay(const Replay& replay);
// Reads a replay from bytes: true, or false with one line that says what is wrong
// (`*p_why`) and `*p_replay` untouched; never reads past the bytes, never trusts a count. Besides
// the rules above, a replay holds at most 4194304 frames with events and as many events, 4096
// settings, strings of 1024 bytes and 16777216 object digests over all its checkpoints.
[[nodiscard]] bool decodeReplay(const std::string& bytes, Replay* p_replay, std::string* p_why);

// The same through a file. Writing goes through a temporary file beside it, renamed over it, so
// that the file is never half-written; `*p_why` names the file.
[[nodiscard]] bool writeReplayFile(const std::string& path, const Replay& replay,
                                   std::string* p_why);
[[nodiscard]] bool readReplayFile(const std::string& path, Replay* p_replay, std::string* p_why);

}  // namespace qx
