// Writes the seeds of the replay fuzz target: a few replays as a recorded game writes them,
// through the engine's own writer, so that they follow the format as it is: an empty game, keys
// held over runs, the mouse moving and clicking with its button held, and checkpoints whose
// objects come, change and go. Built in the fuzz build; tools/fuzz.sh runs it before the target.
// Usage: seeds_replay FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"
#include "engine/extras/replayFile.h"

namespace {

// The code goes into the same field that mouse() fills with a button, so the kind in front decides
// how it is read. A key has no position, hence the two zeros.
qx::ReplayEvent key(qx::EventKeyboardAction action, qx::Keyboard::Key code) {
  return qx::ReplayEvent{qx::ReplayEvent::KEYBOARD, action, code, 0, 0};
}

qx::ReplayEvent mouse(qx::EventMouseAction action, qx::Mouse::Button button, float x, float y) {
  return qx::ReplayEvent{qx::ReplayEvent::MOUSE, action, button, x, y};
}

// The part the non-empty seeds share. Its values are fixed, so each run builds the same replays.
// Callers add frames numbered below frame_count.
qx::Replay game(int frame_count) {
  qx::Replay replay;
  replay.engine_version = "4.22";
  replay.assets = 0x5eed5eed12345678u;
  replay.seed = 1234;
  replay.first_id = 3;
  replay.settings = {{"window_horizontal_chars", "80"}, {"window_vertical_chars", "24"}};
  replay.frame_count = frame_count;
  return replay;
}

// Adds one entry per frame from `from` up to but not including `to`, so the caller can give frame
// `to` its own entry without a duplicate.
void hold(qx::Replay& replay, int from, int to, const std::vector<qx::ReplayEvent>& events) {
  for (int frame = from; frame < to; frame++) replay.frames.push_back({frame, events});
}

// Frames are added in rising order, and those without input, such as 0 to 4, get no entry. A key's
// down event comes with its press and repeats until the frame of its release, which has only the
// release.
qx::Replay heldKeys() {
  qx::Replay replay = game(400);
  const qx::ReplayEvent LEFT = key(qx::KEY_DOWN, qx::Keyboard::LEFTARROW);
  const qx::ReplayEvent SPACE = key(qx::KEY_DOWN, qx::Keyboard::SPACE);
  replay.frames.push_back({5, {key(qx::KEY_PRESSED, qx::Keyboard::LEFTARROW), LEFT}});
  hold(replay, 6, 100, {LEFT});
  replay.frames.push_back({100, {key(qx::KEY_PRESSED, qx::Keyboard::SPACE), LEFT, SPACE}});
  hold(replay, 101, 150, {LEFT, SPACE});
  replay.frames.push_back({150, {key(qx::KEY_RELEASED, qx::Keyboard::LEFTARROW), SPACE}});
  replay.frames.push_back({151, {key(qx::KEY_RELEASED, qx::Keyboard::SPACE)}});
  // The last frame of 400, since frames count from 0.
  replay.frames.push_back({399, {key(qx::KEY_PRESSED, qx::Keyboard::Q)}});
  return replay;
}

qx::Replay mouseGame() {
  qx::Replay replay = game(300);
  for (int frame = 0; frame < 40; frame++) {
    // Half a cell per frame: x runs from 10 to 29.5, and the click in frame 40 lands at 30.
    replay.frames.push_back({frame, {mouse(qx::MOVED, qx::Mouse::LEFT, 10 + frame * 0.5f, 20)}});
  }
  const qx::ReplayEvent HELD = mouse(qx::PRESSED, qx::Mouse::LEFT, 30, 20);
  replay.frames.push_back({40, {mouse(qx::CLICKED, qx::Mouse::LEFT, 30, 20), HELD}});
  hold(replay, 41, 60, {HELD});
  replay.frames.push_back({60, {mouse(qx::CLICKED, qx::Mouse::RIGHT, 31.25f, 2.5f)}});
  // Negative zero compares equal to 0 but has its sign bit set.
  replay.frames.push_back({61, {mouse(qx::MOVED, qx::Mouse::UNDEFINED_MOUSE_BUTTON, -0.0f, 0)}});
  return replay;
}

qx::Replay withCheckpoints() {
  qx::Replay replay = heldKeys();
  std::vector<qx::ObjectDigest> objects = {{3, 0x1001}, {4, 0x2002}, {5, 0x3003}};
  for (int i = 0; i < 10; i++) {
    qx::ReplayCheckpoint checkpoint;
    // Frames 29, 59 and so on to 299, all within the 400 of heldKeys().
    checkpoint.frame = 29 + 30 * i;
    // The product wraps modulo 2^64 from i = 1 on, which is well defined for unsigned numbers.
    checkpoint.digest.hash = 0x9e3779b97f4a7c15u * std::uint64_t(i + 1);
    checkpoint.digest.particles = i % 3 * 20;
    checkpoint.digest.particle_state = 0x1234u * std::uint32_t(i);
    objects[std::size_t(i) % objects.size()].state += 1;
    // Rounds 3 and 7 drop the oldest object, ids 3 and 4. Each round also adds one, so the list is
    // never empty for the modulo above.
    if (i % 4 == 3) objects.erase(objects.begin());
    // New ids start at 6, after the initial 3 to 5, so ids stay unique and ascending.
    objects.push_back({6 + i, 0x4004u + std::uint32_t(i)});
    checkpoint.digest.objects = objects;
    replay.checkpoints.push_back(checkpoint);
  }
  return replay;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::vector<std::pair<const char*, qx::Replay>> seeds = {
      {"empty", qx::Replay{}},
      {"held-keys", heldKeys()},
      {"mouse", mouseGame()},
      {"checkpoints", withCheckpoints()},
  };
  std::error_code made;
  // With an error code this call reports failure without throwing; a folder that can't be written
  // to ends the run at the first write.
  std::filesystem::create_directories(argv[1], made);
  for (const auto& [name, replay] : seeds) {
    std::string why;
    if (!qx::writeReplayFile(std::string(argv[1]) + "/" + name, replay, &why)) {
      std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
      return 1;
    }
  }
  return 0;
}
