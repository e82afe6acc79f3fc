// Replay files read from any bytes. Whatever they are, reading never crashes, never reads past
// them and never builds much more than they can describe; a replay read from them follows the
// rules a replay keeps (frames and checkpoints ascending inside the game, ids ascending), and
// written again reads back as the same replay, to the bit, and as the same bytes.
// Each input is read twice: as it is, and with its last four bytes made its check sum, so that
// what the fuzzer changes reaches the reading of a whole file too.
//
// Seeds: replays written by tools/replay_seeds.cpp (seeds_replay) with the engine's own writer.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/extras/replayFile.h"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "replay_fuzz: %s\n", what);
  std::abort();
}

void requireRules(const qx::Replay& replay) {
  require(replay.first_id >= 1, "a first id below 1");
  require(replay.frame_count >= 0 && replay.frame_count <= (1 << 30), "a frame count out of range");
  int prev = -1;
  for (const qx::ReplayFrame& frame : replay.frames) {
    require(frame.frame > prev && frame.frame < replay.frame_count, "a frame out of order");
    prev = frame.frame;
  }
  prev = -1;
  for (const qx::ReplayCheckpoint& checkpoint : replay.checkpoints) {
    require(checkpoint.frame > prev && checkpoint.frame < replay.frame_count,
            "a checkpoint out of order");
    prev = checkpoint.frame;
    int prev_id = 0;
    for (const qx::ObjectDigest& object : checkpoint.digest.objects) {
      require(object.id > prev_id, "object ids out of order");
      prev_id = object.id;
    }
  }
}

void readAndWriteAgain(const std::string& bytes) {
  qx::Replay replay;
  std::string why;
  if (!qx::decodeReplay(bytes, &replay, &why)) {
    require(!why.empty() && why.find('\n') == std::string::npos, "not one line of why");
    return;
  }
  requireRules(replay);
  const std::string again = qx::encodeReplay(replay);
  qx::Replay reread;
  require(qx::decodeReplay(again, &reread, &why), "a replay written again is refused");
  require(reread == replay, "a replay written again reads back as another");
  require(qx::encodeReplay(reread) == again, "one replay written as two different files");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  readAndWriteAgain(bytes);
  if (size < 4) return 0;
  const uLong crc = crc32(0L, data, static_cast<uInt>(size - 4));
  for (std::size_t i = 0; i < 4; i++) bytes[size - 4 + i] = static_cast<char>(crc >> (8 * i));
  readAndWriteAgain(bytes);
  return 0;
}
