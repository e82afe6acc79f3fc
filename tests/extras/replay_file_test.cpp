// Replay files: what is written reads back as the same replay, to the bit; the bytes are laid
// out as docs/replay-format.md says (checked against bytes built by hand, not by the writer);
// held input and unchanged objects cost next to nothing; every damaged, cut or impossible file
// is refused with its own line; files are written whole or not at all.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"
#include "engine/extras/replayFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordBytes.h"

using qx::Replay;
using qx::ReplayCheckpoint;
using qx::ReplayEvent;
using qx::ReplayFrame;
using qxtest::hex;
namespace Keyboard = qx::Keyboard;
namespace Mouse = qx::Mouse;

namespace {

// A key carries position 0, 0, and smallReplayBytes writes its key tags with the position flag
// off, so no position bytes follow a key there.
ReplayEvent key(qx::EventKeyboardAction action, int code) {
  return ReplayEvent{ReplayEvent::KEYBOARD, action, code, 0, 0};
}

// The position is part of the event even for a held button, so the same button held at another
// place counts as a different held event.
ReplayEvent mouse(qx::EventMouseAction action, int button, float x, float y) {
  return ReplayEvent{ReplayEvent::MOUSE, action, button, x, y};
}

// `objects` must come in ascending order of id, each id once: the reader refuses a checkpoint that
// breaks this.
ReplayCheckpoint checkpoint(int frame, std::uint64_t hash, int particles,
                            std::vector<qx::ObjectDigest> objects) {
  ReplayCheckpoint c;
  c.frame = frame;
  c.digest.hash = hash;
  c.digest.particles = particles;
  // A value worked out from the hash, so each checkpoint gets its own without another argument:
  // 0x1111 gives 0x7777. The product wraps and only its low 32 bits stay. smallReplayBytes uses
  // the same factor and has to change with it.
  c.digest.particle_state = static_cast<std::uint32_t>(hash * 7);
  c.digest.objects = std::move(objects);
  return c;
}

// `count` frames from `first` on, each with `events`.
void addFrames(Replay& r, int first, int count, const std::vector<ReplayEvent>& events) {
  // Frames are appended as they come, without sorting, so callers must add them in rising order;
  // the reader refuses a frame that does not come after the one before.
  for (int i = 0; i < count; i++) r.frames.push_back(ReplayFrame{first + i, events});
}

// A game with a bit of everything: keys and a button held over runs, held sets that change,
// a run after a gap, a held event before a discrete one, codes of -1, odd positions (-0, huge,
// tiny), an empty frame, and checkpoints whose objects appear, change and all go.
Replay richReplay() {
  Replay r;
  r.engine_version = "4.22";
  r.assets = 0xfedcba9876543210u;
  r.seed = 0xdeadbeefu;
  r.first_id = 17;
  // The empty key checks that a string of length 0 survives in the middle of the settings.
  r.settings = {{"window_horizontal_chars", "80"}, {"frame_time", "30"}, {"", "empty key"}};
  // Frames count from 0, so 4999, used below for both an event and a checkpoint, is the last frame
  // this game can have.
  r.frame_count = 5000;
  const ReplayEvent A_DOWN = key(qx::KEY_DOWN, Keyboard::A);
  const ReplayEvent SHIFT_DOWN = key(qx::KEY_DOWN, Keyboard::LEFTSHIFT);
  r.frames.push_back({0, {key(qx::KEY_PRESSED, Keyboard::SPACE)}});
  r.frames.push_back({2, {key(qx::KEY_PRESSED, Keyboard::A), A_DOWN}});
  // Frames 3 to 50, so that frame 51 follows with no gap and the held set changes right at the end
  // of a run.
  addFrames(r, 3, 48, {A_DOWN});
  r.frames.push_back({51, {key(qx::KEY_PRESSED, Keyboard::LEFTSHIFT), A_DOWN, SHIFT_DOWN}});
  addFrames(r, 52, 9, {A_DOWN, SHIFT_DOWN});
  // -0 equals +0 when floats are compared, so RichReplayRoundTripsExactly looks this event up by
  // its frame number, 61, and tests the sign on its own.
  r.frames.push_back({61, {mouse(qx::MOVED, Mouse::LEFT, 3.5f, -0.0f), A_DOWN, SHIFT_DOWN}});
  const ReplayEvent LEFT_HELD = mouse(qx::PRESSED, Mouse::LEFT, 3.5f, 7.25f);
  r.frames.push_back(
      {62, {mouse(qx::CLICKED, Mouse::LEFT, 3.5f, 7.25f), A_DOWN, SHIFT_DOWN, LEFT_HELD}});
  addFrames(r, 63, 8, {A_DOWN, SHIFT_DOWN, LEFT_HELD});
  // The same button at a new position: the held list differs from that of frames 62 to 70 and has
  // to be written anew.
  const ReplayEvent LEFT_MOVED = mouse(qx::PRESSED, Mouse::LEFT, 4, 8);
  r.frames.push_back({71, {mouse(qx::MOVED, Mouse::LEFT, 4, 8), A_DOWN, SHIFT_DOWN, LEFT_MOVED}});
  // Both keys leave the held set in one frame while the button stays, so the list shrinks without
  // becoming empty.
  r.frames.push_back({72,
                      {key(qx::KEY_RELEASED, Keyboard::A),
                       key(qx::KEY_RELEASED, Keyboard::LEFTSHIFT), LEFT_MOVED}});
  addFrames(r, 80, 2, {LEFT_MOVED});  // the same held button, after frames without it
  // A record lists discrete events before held ones, yet here a held key stands first; the order
  // must still come back as it was.
  r.frames.push_back({90, {key(qx::KEY_DOWN, Keyboard::Q), key(qx::KEY_PRESSED, Keyboard::W)}});
  r.frames.push_back({100,
                      {key(qx::KEY_PRESSED, Keyboard::UNDEFINED_KEY),
                       mouse(qx::MOVED, Mouse::UNDEFINED_MOUSE_BUTTON, 1e30f, -1e-30f)}});
  // A frame that is present but has no events must read back as a frame, not vanish like the
  // frames that were not recorded.
  r.frames.push_back({3000, {}});
  r.frames.push_back({4999, {key(qx::KEY_RELEASED, Keyboard::HYPHEN)}});
  // Between 30 and 60, object 17 stays as it is, 18 changes, 20 goes and 21 appears; at 90 all are
  // gone. Each of these is a separate case for a format that stores only differences.
  r.checkpoints = {
      checkpoint(0, 1, 0, {}),
      checkpoint(30, 0xffffffffffffffffu, 5, {{17, 0xaaaa}, {18, 0xbbbb}, {20, 0xcccc}}),
      checkpoint(60, 3, 5, {{17, 0xaaaa}, {18, 0xbbbc}, {21, 0xdddd}}),
      checkpoint(90, 4, 0, {}),
      checkpoint(4999, 5, INT_MAX, {{INT_MAX, 0xffffffffu}}),
  };
  return r;
}

// Calls zlib directly, so the expected check sum does not come from the writer under test. The 0
// is the start value of a new CRC-32.
std::uint32_t crcOf(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Replay bytes built by hand, as docs/replay-format.md lays them out.
class Bytes {
 public:
  // Adds the bytes with no length before them. Like the other builders it returns the object
  // itself, so a file can be spelled out as one chain.
  Bytes& raw(const std::string& text) {
    m_text += text;
    return *this;
  }
  Bytes& byte(unsigned value) {
    m_text.push_back(static_cast<char>(value));
    return *this;
  }
  // Seven bits a byte, lowest first, with the top bit set on all but the last byte. 300 becomes
  // 0xac 0x02: the low bits 0x2c with 0x80 added, then 300 >> 7 = 2. Zero takes one byte.
  Bytes& varint(std::uint64_t value) {
    for (; value >= 0x80; value >>= 7) byte(static_cast<unsigned>((value & 0x7f) | 0x80));
    return byte(static_cast<unsigned>(value));
  }
  // Puts the sign in the lowest bit so that small negative numbers stay short: 0, -1, 1, -2 become
  // 0, 1, 2, 3. Adding 1 before negating keeps the smallest 64-bit value from overflowing.
  Bytes& zigzag(std::int64_t value) {
    return varint(value < 0 ? (std::uint64_t(-(value + 1)) << 1) | 1 : std::uint64_t(value) << 1);
  }
  Bytes& u32(std::uint32_t value) { return little(value, 4); }
  Bytes& u64(std::uint64_t value) { return little(value, 8); }
  // Writes the bit pattern rather than a rounded number, which is what lets -0 and the tiniest
  // values come back exactly.
  Bytes& f32(float value) { return u32(std::bit_cast<std::uint32_t>(value)); }
  Bytes& text(const std::string& value) { return varint(value.size()).raw(value); }
  // An event's tag: its action, whether a position follows, its kind.
  Bytes& tag(int action, bool position, int kind) {
    // The action is zigzagged by hand, as a wrong action may be negative: -1 gives 1, 3 gives 6.
    // It sits above three low bits, two for the kind and one for the position. Action 1 with a
    // position and kind 1 makes 2 << 3 | 4 | 1 = 21.
    const std::uint64_t action_bits = action < 0 ? 2 * std::uint64_t(-action) - 1 : 2 * action;
    return varint(action_bits << 3 | (position ? 4 : 0) | kind);
  }
  // The magic, the format byte and a plain header: no version, assets 0, seed 0, first id 1,
  // no settings, then `frame_count`.
  Bytes& header(std::uint64_t frame_count) {
    // Stops after the frame count. The caller still has to add the count of frame records, the
    // records, the count of checkpoints and the checkpoints, then seal the bytes.
    return raw("QXREPLAY")
        .byte(1)
        .text("")
        .u64(0)
        .varint(0)
        .varint(1)
        .varint(0)
        .varint(frame_count);
  }
  // The bytes so far with their check sum after them.
  std::string sealed() const { return Bytes(*this).u32(crcOf(m_text)).m_text; }
  const std::string& text() const { return m_text; }

 private:
  // Lowest byte first whatever the machine's own order: 0x1111 as eight bytes is 11 11 and six
  // zeros, the pattern the refusal test searches for.
  Bytes& little(std::uint64_t value, int count) {
    for (int i = 0; i < count; i++) byte(static_cast<unsigned>((value >> (8 * i)) & 0xff));
    return *this;
  }
  std::string m_text;
};

// A short game, and its bytes as the format describes them.
Replay smallReplay() {
  Replay r;
  r.engine_version = "4.22";
  r.assets = 0x0102030405060708u;
  r.seed = 300;
  r.first_id = 5;
  r.settings = {{"k", "v"}};
  r.frame_count = 20;
  const ReplayEvent A_DOWN = key(qx::KEY_DOWN, Keyboard::A);
  // Frames 4 to 6 repeat what frame 3 holds and should fold into one run. Frame 7 is missing, so
  // frame 8 needs a step of 2, and frame 9 ends the holding.
  r.frames = {{3, {key(qx::KEY_PRESSED, Keyboard::A), A_DOWN}},
              {4, {A_DOWN}},
              {5, {A_DOWN}},
              {6, {A_DOWN}},
              {8, {mouse(qx::CLICKED, Mouse::LEFT, 1.5f, 2), A_DOWN}},
              {9, {key(qx::KEY_RELEASED, Keyboard::A)}}};
  // From the first checkpoint to the second, object 1 goes, 4 changes and 7 appears, so one
  // difference shows a drop, a change and an addition.
  r.checkpoints = {checkpoint(5, 0x1111, 2, {{1, 0xa1}, {4, 0xa4}}),
                   checkpoint(10, 0x3333, 0, {{4, 0xb4}, {7, 0xb7}})};
  return r;
}

// Must be kept in step with smallReplay by hand. Building it from the writer's output would make
// the layout test compare the writer with itself.
std::string smallReplayBytes() {
  const int A = Keyboard::A;
  Bytes b;
  // The seed 300 is above 127 on purpose of the check: it needs a two-byte varint, while the first
  // id 5 takes one.
  b.raw("QXREPLAY").byte(1).text("4.22").u64(0x0102030405060708u).varint(300).varint(5);
  b.varint(1).text("k").text("v").varint(20);
  // Four records cover six frames. A record opens with a varint: low bit 1 means a run; otherwise
  // bit 1 says the held list is the same as before and the bits above count the discrete events.
  // Next comes the step from the last frame covered, starting at -1: frame 3 is a step of 4, and
  // frame 8 a step of 2 from frame 6.
  b.varint(4);  // frame records
  // Frame 3: one discrete event and a new held list of one.
  b.varint(1 << 2).zigzag(4).tag(qx::KEY_PRESSED, false, 0).zigzag(A);
  // The record's opening number has bit 1 clear, so a held list follows the discrete events: its
  // count, then its events.
  b.varint(1).tag(qx::KEY_DOWN, false, 0).zigzag(A);
  // The number above the run bit counts the frames after the first, so 2 stands for three frames:
  // 4, 5 and 6.
  b.varint((2 << 1) | 1).zigzag(1);  // frames 4 to 6 hold what frame 3 held
  // Frame 8: a click with its position, and the same held key as before.
  b.varint((1 << 2) | 2).zigzag(2).tag(qx::CLICKED, true, 1).zigzag(Mouse::LEFT).f32(1.5f).f32(2);
  // Frame 9: a release, and nothing held.
  b.varint(1 << 2).zigzag(1).tag(qx::KEY_RELEASED, false, 0).zigzag(A).varint(0);
  b.varint(2);  // checkpoints
  // Checkpoint frames are steps from -1 too, so frame 5 is written as 6. The hash, the particle
  // count and the particle state are written whole each time, not as differences.
  b.zigzag(6).u64(0x1111).varint(2).u32(0x1111 * 7);
  // Two lists follow: ids dropped since the checkpoint before, then objects new or changed with
  // their states. The first checkpoint has nothing to drop. Ids are steps from 0, so 1 and 4 are
  // written as 1 and 3.
  b.varint(0).varint(2).zigzag(1).u32(0xa1).zigzag(3).u32(0xa4);
  // A step of 5 from the checkpoint at frame 5 to the one at 10.
  b.zigzag(5).u64(0x3333).varint(0).u32(0x3333 * 7);
  // Drops object 1, then gives 4 and 7. The steps start again from 0 for the second list, so 4 is
  // written as 4 and not as 3.
  b.varint(1).zigzag(1).varint(2).zigzag(4).u32(0xb4).zigzag(3).u32(0xb7);
  return b.sealed();
}

// Returns the reader's reason, or "(decoded)" when the bytes were accepted, so a bad file that
// gets through shows up as a plain mismatch of text in the caller's comparison.
std::string decodeFailure(const std::string& bytes) {
  Replay r;
  std::string why;
  if (qx::decodeReplay(bytes, &r, &why)) return "(decoded)";
  return why;
}

// What the frames and checkpoints of `r` cost: its bytes less those of the same replay without
// them.
std::size_t bodyBytes(const Replay& r) {
  // Both encodings share the header and the check sum, which cancel out. The bare one still writes
  // its two counts of 0, a byte each, so a count below 128 cancels too.
  Replay bare = r;
  bare.frames.clear();
  bare.checkpoints.clear();
  return qx::encodeReplay(r).size() - qx::encodeReplay(bare).size();
}

}  // namespace

TEST(ReplayFile, RichReplayRoundTripsExactly) {
  const Replay written = richReplay();
  const std::string bytes = qx::encodeReplay(written);
  Replay read;
  std::string why;
  ASSERT_TRUE(qx::decodeReplay(bytes, &read, &why)) << why;
  EXPECT_EQ(read, written);
  auto moved = std::find_if(read.frames.begin(), read.frames.end(),
                            [](const ReplayFrame& f) { return f.frame == 61; });
  // Must stop the test here if frame 61 is missing, as the next line reads through the iterator.
  ASSERT_NE(moved, read.frames.end());
  EXPECT_TRUE(std::signbit(moved->events[0].y)) << "-0 read back as +0";
  // Encoding what was read must give the same bytes again, which also catches differences that
  // comparing floats cannot see. Hex keeps a failure readable.
  EXPECT_EQ(hex(qx::encodeReplay(read)), hex(bytes));
}

TEST(ReplayFile, EdgesOfEveryRangeRoundTrip) {
  Replay r;
  // 1024 bytes is the longest string accepted; the refusal test shows 1025 turned away.
  r.engine_version = std::string(1024, 'v');
  r.assets = ~std::uint64_t(0);
  r.seed = ~std::uint32_t(0);
  r.first_id = INT_MAX;
  // A value made of zero bytes comes back whole only if its length is taken from the file and not
  // from a terminator.
  r.settings = {{std::string(1024, 'k'), std::string(1024, '\0')}};
  r.frame_count = 1 << 30;
  // The step from frame 1 to frame 2^30 - 2 is nearly the largest a replay can hold, and 1e-45f is
  // rounded to the smallest float above zero.
  r.frames = {{0, {key(qx::KEY_PRESSED, Keyboard::UNDEFINED_KEY)}},
              {1, {key(qx::KEY_DOWN, Keyboard::HYPHEN)}},
              {(1 << 30) - 2, {mouse(qx::MOVED, Mouse::UNDEFINED_MOUSE_BUTTON, -3.4e38f, 1e-45f)}},
              {(1 << 30) - 1, {mouse(qx::PRESSED, Mouse::MIDDLE, 3.4e38f, -1e-45f)}}};
  // Object 1 has state 0 at first, which must count as a real state and not as an absent object.
  r.checkpoints = {checkpoint(0, 0, 0, {{1, 0}}),
                   checkpoint((1 << 30) - 1, 9, INT_MAX, {{1, 1}, {INT_MAX, 2}})};
  Replay read;
  std::string why;
  ASSERT_TRUE(qx::decodeReplay(qx::encodeReplay(r), &read, &why)) << why;
  EXPECT_EQ(read, r);
}

// Checks writer and reader separately against the same hand-built bytes. A mistake made alike in
// both would pass a round trip but fail here.
TEST(ReplayFile, BytesAreLaidOutAsDocumented) {
  const std::string documented = smallReplayBytes();
  EXPECT_EQ(hex(qx::encodeReplay(smallReplay())), hex(documented));
  Replay read;
  std::string why;
  ASSERT_TRUE(qx::decodeReplay(documented, &read, &why)) << why;
  EXPECT_EQ(read, smallReplay());
}

TEST(ReplayFileSize, HeldInputCostsTheSameHoweverLongItIsHeld) {
  const ReplayEvent A_DOWN = key(qx::KEY_DOWN, Keyboard::A);
  const ReplayEvent LEFT_HELD = mouse(qx::PRESSED, Mouse::LEFT, 12.5f, 30);
  struct Case {
    const char* name;
    std::vector<ReplayEvent> pressed;  // the first frame's discrete events
    std::vector<ReplayEvent> held;
    std::vector<ReplayEvent> released;
    std::size_t most;  // bytes: the first frame in full, one record for the run, the last frame
  };
  const std::vector<Case> cases = {
      {"a key",
       {key(qx::KEY_PRESSED, Keyboard::A)},
       {A_DOWN},
       {key(qx::KEY_RELEASED, Keyboard::A)},
       16},
      {"the left button", {mouse(qx::CLICKED, Mouse::LEFT, 12.5f, 30)}, {LEFT_HELD}, {}, 30},
      {"two keys and a button",
       {key(qx::KEY_PRESSED, Keyboard::A), key(qx::KEY_PRESSED, Keyboard::W)},
       {A_DOWN, key(qx::KEY_DOWN, Keyboard::W), LEFT_HELD},
       {key(qx::KEY_RELEASED, Keyboard::A)},
       30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Measures a hold of `frames` frames: frame 10 has the presses and the held events, the frames
    // up to 9 + frames only the held ones, and the next frame the releases. With no releases that
    // last frame is still recorded, empty.
    auto held = [&](int frames) {
      Replay r;
      // Large enough for the longest hold, which ends at frame 100010, and the same for both
      // lengths so that it does not affect the difference.
      r.frame_count = 200000;
      std::vector<ReplayEvent> first = c.pressed;
      first.insert(first.end(), c.held.begin(), c.held.end());
      r.frames.push_back({10, first});
      addFrames(r, 11, frames - 1, c.held);
      r.frames.push_back({10 + frames, c.released});
      return bodyBytes(r);
    };
    const std::size_t thousand = held(1000);
    std::printf("held over 1000 frames, %s: %zu bytes; over 100000: %zu\n", c.name, thousand,
                held(100000));
    EXPECT_LE(thousand, c.most);
    // Only the run's length may grow. For 1000 frames it is 998 after the first, written as 998 <<
    // 1 | 1 = 1997 in two bytes; for 100000 it is 199997 in three.
    EXPECT_LE(held(100000), thousand + 2);
  }
}

TEST(ReplayFileSize, HeldEventsBesideOthersCostNothing) {
  // The pointer moves every frame while A is held: the held key costs bytes only once.
  auto moving = [](bool holding) {
    Replay r;
    r.frame_count = 1000;
    for (int f = 0; f < 200; f++) {
      std::vector<ReplayEvent> events = {mouse(qx::MOVED, Mouse::LEFT, float(f), 2)};
      if (holding) events.push_back(key(qx::KEY_DOWN, Keyboard::A));
      // Using even frames only leaves a gap after each, so the held list has to be recognised as
      // unchanged across frames that were not recorded.
      r.frames.push_back({f * 2, events});
    }
    return bodyBytes(r);
  };
  std::printf("200 frames of moves: %zu bytes, with a key held: %zu\n", moving(false),
              moving(true));
  // The 3 bytes are one held list: its count, a tag and a key code. Repeating the list in each
  // record would add hundreds.
  EXPECT_LE(moving(true), moving(false) + 3);
}

TEST(ReplayFileSize, CheckpointsKeepOnlyWhatChanged) {
  // 1500 frames without input, a digest every 30 of 40 objects: each time three change, one goes
  // and one comes.
  Replay r;
  r.frame_count = 1500;
  std::vector<qx::ObjectDigest> objects;
  for (int id = 1; id <= 40; id++) objects.push_back({id, std::uint32_t(id) * 2654435761u});
  int next_id = 41;
  for (int c = 0; c < 50; c++) {
    if (c > 0) {
      // The offsets 0, 13 and 26 fall on three different objects of the 40: for c = 1 they are 7,
      // 20 and 33.
      for (int i = 0; i < 3; i++) objects[(c * 7 + i * 13) % objects.size()].state += 1;
      // Can hit one of the objects just changed, as at c = 20, where index 20 is both changed and
      // erased; that checkpoint then has fewer changes to store.
      objects.erase(objects.begin() + c % objects.size());
      // Ids only rise, so adding at the end keeps the list in the ascending order the reader
      // demands, and the count stays at 40.
      objects.push_back({next_id++, std::uint32_t(c) * 40503u});
    }
    // Checkpoints fall on frames 29, 59 and so on to 49 * 30 + 29 = 1499, the last frame of the
    // game.
    r.checkpoints.push_back(
        checkpoint(c * 30 + 29, std::uint64_t(c) * 0x9e3779b97f4a7c15u, c % 4, objects));
  }
  // A later checkpoint needs about 37 bytes: 1 for the step, 8 for the hash, 1 for the particles,
  // 4 for their state, 2 for the counts, 1 for the drop and 5 for each of four objects.
  const std::size_t bytes = qx::encodeReplay(r).size();
  std::printf("1500 frames, 50 checkpoints of 40 objects: %zu bytes (whole digests: %zu)\n", bytes,
              std::size_t(50 * (8 + 4 + 4 + 40 * 8)));
  // The first digest whole (5 bytes an object), then some 40 bytes a checkpoint.
  EXPECT_LE(bytes, 2300u);
  // A small size counts only if nothing was lost, so the same replay must also read back equal.
  Replay read;
  std::string why;
  ASSERT_TRUE(qx::decodeReplay(qx::encodeReplay(r), &read, &why)) << why;
  EXPECT_EQ(read, r);
}

TEST(ReplayFileRefuses, DamagedAndImpossibleFilesEachWithTheirLine) {
  const std::string good = smallReplayBytes();
  // The small replay changed, then written: the writer keeps what is wrong for the reader to
  // refuse, so a wrong replay never reads back as another game.
  auto written = [](const std::function<void(Replay&)>& change) {
    Replay r = smallReplay();
    change(r);
    return qx::encodeReplay(r);
  };
  // Leaves the old check sum in place. The magic and the format must therefore be judged before
  // the sum, or the cases that change bytes 7 and 8 would report a sum that does not match.
  auto withByte = [&](std::size_t at, char value) {
    std::string bytes = good;
    bytes[at] = value;
    return bytes;
  };
  auto flipped = [&](std::size_t at) { return withByte(at, static_cast<char>(good[at] ^ 1)); };
  // Any 64-bit hash is possible, so a changed hash byte still reads as a valid file and only the
  // check sum can tell. The length 8 is needed because the text contains zero bytes.
  const std::size_t first_hash = good.find(std::string("\x11\x11\0\0\0\0\0\0", 8));
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float INF = std::numeric_limits<float>::infinity();
  const ReplayEvent A_DOWN = key(qx::KEY_DOWN, Keyboard::A);
  struct Case {
    const char* name;
    std::string bytes;
    std::string why;  // after "the replay is damaged (" unless it starts with '='
  };
  // Hand-built cases hold what the writer would not produce, and are sealed so that the check sum
  // passes and the intended rule is reached. 5000 settings get 10000 zero bytes, two empty strings
  // each, so the limit of 4096 answers and not the lack of bytes. Three keys over 2^21 + 1 frames
  // exceed 4194304 events while the frames alone do not. Nine 0xff bytes and 0x7f carry 10 * 7 =
  // 70 bits.
  const std::vector<Case> cases = {
      {"empty", "", "=not a replay (it is empty)"},
      {"bad magic", withByte(7, 'Z'), "=not a replay (it does not start with QXREPLAY)"},
      {"a sprite file", "<HEADER>\nframes 1\n", "=not a replay (it does not start with QXREPLAY)"},
      {"another format", withByte(8, 2), "=a replay of format 2; this program reads format 1"},
      {"format 0", withByte(8, 0), "=a replay of format 0; this program reads format 1"},
      {"a byte of the first hash changed", flipped(first_hash), "its check sum does not match"},
      {"the check sum changed", flipped(good.size() - 1), "its check sum does not match"},
      {"bytes after the check sum", good + "abc", "3 bytes follow its check sum"},
      {"frames out of order", written([&](Replay& r) {
         // The step from 12 to 10 is -2. Steps are signed, so the wrong order survives the writing
         // and the reader can name both frames.
         r.frames = {{12, {A_DOWN}}, {10, {A_DOWN}}};
       }),
       "frame 10 comes after frame 12"},
      {"a frame twice", written([](Replay& r) { r.frames[1].frame = 3; }),
       "frame 3 comes after frame 3"},
      {"a negative frame", written([](Replay& r) { r.frames[0].frame = -1; }),
       "frame -1 comes before the game's first frame"},
      {"a frame past frame_count", written([](Replay& r) { r.frame_count = 9; }),
       "frame 9 is past the game's 9 frames"},
      {"a run past frame_count", written([](Replay& r) { r.frame_count = 6; }),
       "frame 4 and the 2 after it run past the game's 6 frames"},
      {"a key past the last", written([](Replay& r) { r.frames[0].events[0].code = 79; }),
       "key 79 in frame 3"},
      {"a key below -1", written([](Replay& r) { r.frames[0].events[0].code = -2; }),
       "key -2 in frame 3"},
      {"a fourth mouse button", written([](Replay& r) { r.frames[4].events[0].code = 3; }),
       "mouse button 3 in frame 8"},
      {"a keyboard action 3", written([](Replay& r) { r.frames[0].events[0].action = 3; }),
       "keyboard action 3 in frame 3"},
      {"a mouse action -1", written([](Replay& r) { r.frames[4].events[0].action = -1; }),
       "mouse action -1 in frame 8"},
      {"an event of kind 2",
       written([](Replay& r) { r.frames[0].events[0].kind = ReplayEvent::Kind(2); }),
       "an event of unknown kind 2 in frame 3"},
      {"a position not a number", written([](Replay& r) { r.frames[4].events[0].x = NaN; }),
       "a position that is not a finite number in frame 8"},
      {"an infinite position", written([](Replay& r) { r.frames[4].events[0].y = -INF; }),
       "a position that is not a finite number in frame 8"},
      {"an oversized string",
       written([](Replay& r) { r.settings[0].second = std::string(1025, 'x'); }),
       "a string of 1025 bytes, longer than 1024"},
      {"first id 0", written([](Replay& r) { r.first_id = 0; }), "a first id of 0"},
      {"a negative first id", written([](Replay& r) { r.first_id = -1; }),
       "a first id of 4294967295"},
      {"too many frames", written([](Replay& r) { r.frame_count = (1 << 30) + 1; }),
       "a game of 1073741825 frames, more than 1073741824"},
      {"checkpoints out of order",
       written([](Replay& r) { std::swap(r.checkpoints[0], r.checkpoints[1]); }),
       "checkpoint 5 comes after checkpoint 10"},
      {"a checkpoint past frame_count", written([](Replay& r) { r.frame_count = 10; }),
       "checkpoint 10 is past the game's 10 frames"},
      {"objects out of order", written([](Replay& r) {
         r.checkpoints[1].digest.objects = {{7, 1}, {4, 1}};
       }),
       "checkpoint 10 names object 4 after object 7"},
      {"an object twice", written([](Replay& r) {
         r.checkpoints[0].digest.objects = {{4, 1}, {4, 2}};
       }),
       "checkpoint 5 names object 4 after object 4"},
      {"object 0", written([](Replay& r) {
         // Ids start at 1, so 0 is refused even as the first object of a list.
         r.checkpoints[1].digest.objects = {{0, 1}};
       }),
       "checkpoint 10 names object 0"},
      {"negative particles", written([](Replay& r) { r.checkpoints[0].digest.particles = -1; }),
       "checkpoint 5 counts 4294967295 particles"},
      {"an absurd count of settings",
       Bytes()
           .raw("QXREPLAY")
           .byte(1)
           .text("")
           .u64(0)
           .varint(0)
           .varint(1)
           .varint(1ull << 32)
           .sealed(),
       "it claims 4294967296 settings, more than its bytes hold"},
      {"more settings than any game has",
       Bytes()
           .raw("QXREPLAY")
           .byte(1)
           .text("")
           .u64(0)
           .varint(0)
           .varint(1)
           .varint(5000)
           .raw(std::string(10000, '\0'))
           .varint(0)
           .varint(0)
           .varint(0)
           .sealed(),
       "5000 settings, more than 4096"},
      {"an absurd count of frame records", Bytes().header(20).varint(1000000000000).sealed(),
       "it claims 1000000000000 frame records, more than its bytes hold"},
      {"an absurd count of events",
       Bytes().header(20).varint(1).varint(1000000000ull << 2).zigzag(1).sealed(),
       "it claims 1000000000 events, more than its bytes hold"},
      {"an absurd count of checkpoints", Bytes().header(20).varint(0).varint(1ull << 40).sealed(),
       "it claims 1099511627776 checkpoints, more than its bytes hold"},
      {"three keys held over more events than a replay holds",
       Bytes()
           .header(1 << 30)
           .varint(2)
           .varint(0)
           .zigzag(1)
           .varint(3)
           .tag(qx::KEY_DOWN, false, 0)
           .zigzag(Keyboard::A)
           .tag(qx::KEY_DOWN, false, 0)
           .zigzag(Keyboard::S)
           .tag(qx::KEY_DOWN, false, 0)
           .zigzag(Keyboard::D)
           .varint((1ull << 21) << 1 | 1)
           .zigzag(1)
           .varint(0)
           .sealed(),
       "more than 4194304 events"},
      {"a run of more frames than a replay holds",
       Bytes().header(1 << 30).varint(1).varint((1ull << 23) << 1 | 1).zigzag(1).varint(0).sealed(),
       "more than 4194304 frames with events"},
      {"a key press among the held keys",
       Bytes()
           .header(20)
           .varint(1)
           .varint(0)
           .zigzag(1)
           .varint(1)
           .tag(qx::KEY_PRESSED, false, 0)
           .zigzag(Keyboard::A)
           .varint(0)
           .sealed(),
       "an event that is not held among those held in frame 0"},
      {"an object dropped that was not there",
       Bytes()
           .header(20)
           .varint(0)
           .varint(1)
           .zigzag(1)
           .u64(0)
           .varint(0)
           .u32(0)
           .varint(1)
           .zigzag(5)
           .varint(0)
           .sealed(),
       "checkpoint 0 drops object 5, which the checkpoint before does not hold"},
      {"a number of 70 bits",
       Bytes()
           .raw("QXREPLAY")
           .byte(1)
           .text("")
           .u64(0)
           .raw(std::string(9, '\xff'))
           .byte(0x7f)
           .varint(1)
           .varint(0)
           .varint(0)
           .varint(0)
           .varint(0)
           .sealed(),
       "a number of more than 64 bits"},
      {"a seed of 33 bits",
       Bytes()
           .raw("QXREPLAY")
           .byte(1)
           .text("")
           .u64(0)
           .varint(1ull << 32)
           .varint(1)
           .varint(0)
           .varint(0)
           .varint(0)
           .varint(0)
           .sealed(),
       "a seed of 4294967296, more than 32 bits"},
  };
  for (const Case& c : cases) {
    // Files that are not replays, or are of another format, get a line of their own; the rest
    // share the wrapper for damaged files.
    const std::string line =
        c.why[0] == '=' ? c.why.substr(1) : "the replay is damaged (" + c.why + ")";
    EXPECT_EQ(decodeFailure(c.bytes), line) << c.name;
  }
}

TEST(ReplayFileRefuses, EveryCutIsCutShortAndLeavesTheReplayAlone) {
  const std::string bytes = qx::encodeReplay(richReplay());
  const Replay before = smallReplay();
  // Starts at 1 because an empty file has a different line. Cuts inside the magic and inside the
  // check sum are included, and must also be reported as cut short.
  for (std::size_t length = 1; length < bytes.size(); length++) {
    // Starts out holding another replay, which shows that a failed reading leaves its target as it
    // was, even when the cut comes near the end.
    Replay r = before;
    std::string why;
    ASSERT_FALSE(qx::decodeReplay(bytes.substr(0, length), &r, &why)) << length;
    EXPECT_EQ(why, "the replay is cut short") << "cut at " << length << " of " << bytes.size();
    EXPECT_EQ(r, before) << "cut at " << length;
  }
}

TEST(ReplayFileRefuses, EveryChangedByteIsRefused) {
  const std::string bytes = qx::encodeReplay(richReplay());
  for (std::size_t at = 0; at < bytes.size(); at++) {
    // The lowest bit makes a small change of value, the highest turns a varint's continuation on
    // or off, and 0xff inverts the whole byte.
    for (unsigned char flip : {0x01, 0x80, 0xff}) {
      std::string damaged = bytes;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      Replay r;
      std::string why;
      // Which reason is given depends on the byte, since a rule may be broken before the check sum
      // is compared. Only a refusal with one non-empty line is asked for.
      EXPECT_FALSE(qx::decodeReplay(damaged, &r, &why)) << "byte " << at << " ^ " << int(flip);
      EXPECT_FALSE(why.empty());
      EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
  }
}

TEST(ReplayFileDisk, WritesWholeAndReadsBack) {
  qxtest::TempDir dir;
  const std::string path = dir.path() + "/game.qxreplay";
  std::string why;
  ASSERT_TRUE(qx::writeReplayFile(path, smallReplay(), &why)) << why;
  ASSERT_TRUE(qx::writeReplayFile(path, richReplay(), &why)) << why;  // over the first
  Replay read;
  ASSERT_TRUE(qx::readReplayFile(path, &read, &why)) << why;
  EXPECT_EQ(read, richReplay());
  std::vector<std::string> names;
  // The target must be the only entry after two writes, the second over an existing file.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"game.qxreplay"}) << "a temporary file left behind";
}

TEST(ReplayFileDisk, FilesThatCannotBeWrittenOrReadEachWithTheirLine) {
  qxtest::TempDir dir;
  const std::string d = dir.path();
  // An ordinary file used below as if it were a directory, to make the system's "Not a directory"
  // error.
  const std::string file = dir.write("plain", "x");
  std::filesystem::create_directory(d + "/folder");
  const std::string big = dir.write("big.qxreplay", "");
  // 30 bytes end just after the one setting, 26 bytes up to its count and 4 for "k" and "v", so
  // the frame count is the first thing lacking.
  const std::string cut = dir.write("cut.qxreplay", qx::encodeReplay(smallReplay()).substr(0, 30));
  // One byte over the limit. Growing the file fills it with zeros, yet the expected line speaks of
  // its size and not of a bad magic.
  std::filesystem::resize_file(big, qx::REPLAY_MAX_BYTES + 1);
  const std::string small = qx::encodeReplay(smallReplay());
  const std::string padded = dir.write("padded.qxreplay", small);
  // Exactly at the limit, so the size is accepted and the reading goes on until it finds the added
  // zeros after the check sum.
  std::filesystem::resize_file(padded, qx::REPLAY_MAX_BYTES);  // as long as a replay may be

  std::string why;
  EXPECT_FALSE(qx::writeReplayFile(file + "/r.qxreplay", smallReplay(), &why));
  EXPECT_EQ(why, "cannot write " + file + "/r.qxreplay (Not a directory)");
  // The writer does not create a missing directory; it reports the system's error.
  EXPECT_FALSE(qx::writeReplayFile(d + "/missing/r.qxreplay", smallReplay(), &why));
  EXPECT_EQ(why, "cannot write " + d + "/missing/r.qxreplay (No such file or directory)");
  EXPECT_FALSE(qx::writeReplayFile(d + "/folder", smallReplay(), &why));
  EXPECT_EQ(why, "cannot write " + d + "/folder (Is a directory)");

  struct Case {
    std::string path;
    std::string why;
  };
  const std::vector<Case> reads = {
      {d + "/missing.qxreplay",
       "cannot read " + d + "/missing.qxreplay (No such file or directory)"},
      {d + "/folder", "cannot read " + d + "/folder (Is a directory)"},
      {big, "cannot read " + big + " (it is 67108865 bytes, more than a replay's 67108864)"},
      {cut, cut + ": the replay is cut short"},
      {padded, padded + ": the replay is damaged (" +
                   std::to_string(qx::REPLAY_MAX_BYTES - small.size()) +
                   " bytes follow its check sum)"},
  };
  // `why` is shared by all the readings, but each case expects a different line, so a message left
  // from the one before would fail the comparison.
  for (const Case& c : reads) {
    Replay r;
    EXPECT_FALSE(qx::readReplayFile(c.path, &r, &why));
    EXPECT_EQ(why, c.why);
  }
  // Nothing of the writes that failed is left beside their targets.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(d)) entries++;
  // The five made above: plain, folder, big.qxreplay, cut.qxreplay and padded.qxreplay. Adding a
  // file to the setup means raising this number.
  EXPECT_EQ(entries, 5);
}
