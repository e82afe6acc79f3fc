/*
 * Packs a recorded game into a compact string of bytes, unpacks it again, and moves those bytes to
 * and from disk. Frames are stored as steps from the frame before, with the held keys and buttons
 * written only when they change, and each checkpoint as its difference from the one before.
 * Writing and reading therefore carry the same running state (previous frame, held events,
 * previous digest) through the same order of fields, and must be changed together. A check sum
 * over everything before it ends the file. The reader bounds each count before it makes anything
 * for it, and a replay reaches the caller only once the whole of it has been accepted.
 */
#include "engine/extras/replayFile.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"

namespace qx::replay_file {

namespace {

// The array also has a terminating zero, which MAGIC_BYTES leaves out of the file.
const char MAGIC[] = "QXREPLAY";
const std::size_t MAGIC_BYTES = 8;
const std::size_t HEAD_BYTES = MAGIC_BYTES + 1;  // the magic and the format byte
const std::size_t CRC_BYTES = 4;
const std::uint64_t TEXT_MAX = 1024;
// Small enough for an int, which is what lets the reader cast frame numbers below it without loss.
const std::uint64_t FRAME_COUNT_MAX = std::uint64_t(1) << 30;
// Far more than any game has; what each costs in memory is many times its bytes.
const std::uint64_t SETTINGS_MAX = 4096;
// A held key costs a few bytes however long it is held, so the bytes alone do not bound what a
// replay unfolds into; these do (about 35 hours of one key held, at 33 frames a second).
const std::uint64_t FRAMES_MAX = std::uint64_t(1) << 22;
// Counts events after unfolding: a key held through 100 frames counts 100 times.
const std::uint64_t EVENTS_MAX = std::uint64_t(1) << 22;
// Every checkpoint is a whole digest once read: their objects added up.
const std::uint64_t DIGEST_OBJECTS_MAX = std::uint64_t(1) << 24;
// The fewest bytes one item of a list can take, so that a count is checked against the bytes
// left before anything is made for it.
const std::size_t EVENT_MIN_BYTES = 2;        // tag, code
const std::size_t SETTING_MIN_BYTES = 2;      // two empty strings
const std::size_t RECORD_MIN_BYTES = 2;       // head, frame step
// As bytes: 1 + 8 + 1 + 4 + 1 + 1.
const std::size_t CHECKPOINT_MIN_BYTES = 16;  // step, hash, particles, their state, two counts
const std::size_t GONE_MIN_BYTES = 1;
const std::size_t SET_MIN_BYTES = 5;  // id step, state

// This test is part of the format: the writer splits a frame's events by it, and the reader
// refuses a held list with any other event in it.
bool isHeld(const ReplayEvent& event) {
  return (event.kind == ReplayEvent::KEYBOARD && event.action == KEY_DOWN) ||
         (event.kind == ReplayEvent::MOUSE && event.action == PRESSED);
}

// Folds the sign into the lowest bit, so that small numbers of either sign make short varints: 0,
// -1, 1, -2 become 0, 1, 2, 3, and -64 to 63 fit in one byte.
std::uint64_t zigzag(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return (bits << 1) ^ (value < 0 ? ~std::uint64_t(0) : 0);
}

// The right-hand side is all ones for an odd number and zero for an even one: 3 gives 1 with every
// bit flipped, which is -2.
std::int64_t unzigzag(std::uint64_t bits) {
  return static_cast<std::int64_t>((bits >> 1) ^ (~(bits & 1) + 1));
}

// prev + step without overflow: a forged step lands far outside every range that is checked.
std::int64_t stepFrom(std::int64_t prev, std::int64_t step) {
  const std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
  const std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
  // The room left is compared instead of the sum, because signed overflow is undefined in C++.
  if (step > 0 && prev > MAX - step) return MAX;
  if (step < 0 && prev < MIN - step) return MIN;
  return prev + step;
}

std::uint32_t crcOf(const std::string& bytes, std::size_t count) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* p_data = reinterpret_cast<const Bytef*>(bytes.data());
  // zlib takes lengths as uInt: a long buffer goes in pieces.
  const std::size_t PIECE = 1u << 30;
  // The check sum of one piece is the start value for the next, so the result is the same as for a
  // single pass.
  for (std::size_t at = 0; at < count; at += PIECE) {
    crc = crc32(crc, p_data + at, static_cast<uInt>(std::min(PIECE, count - at)));
  }
  return static_cast<std::uint32_t>(crc);
}

// Reads the four bytes lowest first, as Writer::fixed lays them down. The caller makes sure that
// four bytes are there from `at` on.
std::uint32_t storedCrc(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < CRC_BYTES; i++) {
    // Through unsigned char, since a plain char may be signed and a byte of 0x80 or more would
    // then set all the bits above it.
    value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

// ---- writing

class Writer {
 public:
  void byte(std::uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
  // Seven bits to a byte, lowest first, with the top bit set on each byte but the last: 300 is
  // written as 0xAC 0x02.
  void varint(std::uint64_t value) {
    while (value >= 0x80) {
      byte(static_cast<std::uint8_t>(value | 0x80));
      value >>= 7;
    }
    byte(static_cast<std::uint8_t>(value));
  }
  void signedVarint(std::int64_t value) { varint(zigzag(value)); }
  // Lowest byte first whatever the machine's own order, so that a file reads alike everywhere.
  void fixed(std::uint64_t value, int count) {
    for (int i = 0; i < count; i++) byte(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void text(const std::string& value) {
    varint(value.size());
    m_bytes += value;
  }
  // Open to change: whole buffers are appended through it, and the finished string is moved out of
  // it.
  std::string& bytes() { return m_bytes; }

 private:
  std::string m_bytes;
};

// The frame's held events are the run of them that ends it; everything before is discrete.
std::size_t heldFrom(const std::vector<ReplayEvent>& events) {
  // Walks back from the end and stops at the first event that is not held. A held event with a
  // discrete one after it counts as discrete, so that the two parts put together give the frame's
  // events in their old order.
  std::size_t from = events.size();
  while (from > 0 && isHeld(events[from - 1])) from--;
  return from;
}

void putEvent(Writer& out, const ReplayEvent& event) {
  // Compares bits, not values: -0.0 equals 0 as a number, and its sign would be lost if the
  // position were left out.
  const bool has_position =
      std::bit_cast<std::uint32_t>(event.x) != 0 || std::bit_cast<std::uint32_t>(event.y) != 0;
  // A kind this format does not know is written as one the reader refuses.
  const std::uint64_t kind = std::min<std::uint64_t>(event.kind, 3);
  // Bits 0 and 1 are the kind, bit 2 says that a position follows, and the action is above them.
  // Action 1 of kind 1 with a position is (2 << 3) | 4 | 1 = 21.
  out.varint((zigzag(event.action) << 3) | (has_position ? 4u : 0u) | kind);
  out.signedVarint(event.code);
  if (!has_position) return;
  out.fixed(std::bit_cast<std::uint32_t>(event.x), 4);
  out.fixed(std::bit_cast<std::uint32_t>(event.y), 4);
}

void putEvents(Writer& out, const std::vector<ReplayEvent>& events, std::size_t from,
               std::size_t to) {
  for (std::size_t i = from; i < to; i++) putEvent(out, events[i]);
}

void putFrames(Writer& out, const std::vector<ReplayFrame>& frames) {
  // The records go into a buffer of their own because their number stands ahead of them in the
  // file and is known only once the runs have been found.
  Writer records;
  std::uint64_t count = 0;
  // One before the first frame, so that frame 0 is a step of 1 and a step of 0 or less is an error
  // wherever it appears. The reader starts from the same number.
  std::int64_t prev_frame = -1;
  std::vector<ReplayEvent> held;
  for (std::size_t i = 0; i < frames.size(); count++) {
    const ReplayFrame& frame = frames[i];
    const std::int64_t step = std::int64_t(frame.frame) - prev_frame;
    // With nothing held yet, a frame without events also matches and starts a run.
    if (frame.events == held) {
      // A run: this frame and those right after it hold what the frame before held, and nothing
      // else.
      std::size_t length = 1;
      while (i + length < frames.size() &&
             frames[i + length].frame - std::int64_t(frame.frame) == std::int64_t(length) &&
             frames[i + length].events == held) {
        length++;
      }
      // Bit 0 marks a run and the rest is the number of frames after its first. Frames 10 to 14
      // holding the same key, after a frame 9 that wrote it, take a head of (4 << 1) | 1 = 9 and a
      // step of 1.
      records.varint((std::uint64_t(length - 1) << 1) | 1);
      records.signedVarint(step);
      // The next step counts from the run's last frame, here 14, which is also where the reader
      // goes on from.
      prev_frame = std::int64_t(frame.frame) + std::int64_t(length) - 1;
      i += length;
      continue;
    }
    const std::vector<ReplayEvent>& events = frame.events;
    const std::size_t held_from = heldFrom(events);
    const bool same_held =
        std::equal(events.begin() + held_from, events.end(), held.begin(), held.end());
    // Bit 0 is clear for a single frame, bit 1 says that the held events are the same as before,
    // and the rest counts the discrete ones: two of them over an unchanged hold give 10.
    records.varint((std::uint64_t(held_from) << 2) | (same_held ? 2u : 0u));
    records.signedVarint(step);
    putEvents(records, events, 0, held_from);
    if (!same_held) {
      // When the last key is let go this count is 0, which is how the reader learns that nothing
      // is held any more.
      records.varint(events.size() - held_from);
      putEvents(records, events, held_from, events.size());
      held.assign(events.begin() + held_from, events.end());
    }
    prev_frame = frame.frame;
    i++;
  }
  out.varint(count);
  out.bytes() += records.bytes();
}

// Starting from 0 with a strict comparison also rules out ids of 0 or less and an id given twice.
bool byIdAscending(const std::vector<ObjectDigest>& objects) {
  int prev = 0;
  for (const ObjectDigest& object : objects) {
    if (object.id <= prev) return false;
    prev = object.id;
  }
  return true;
}

void putIdSteps(Writer& out, const std::vector<int>& ids) {
  out.varint(ids.size());
  // 64 bits wide, so that the difference of any two ids fits. Ids 5, 7, 12 are written as 5, 2, 5.
  std::int64_t prev = 0;
  for (int id : ids) {
    out.signedVarint(id - prev);
    prev = id;
  }
}

void putObjects(Writer& out, const std::vector<ObjectDigest>& objects) {
  out.varint(objects.size());
  std::int64_t prev = 0;
  for (const ObjectDigest& object : objects) {
    out.signedVarint(object.id - prev);
    out.fixed(object.state, 4);
    prev = object.id;
  }
}

// What turns the digest before into this one: the ids gone and the objects new or changed.
void putObjectChanges(Writer& out, const std::vector<ObjectDigest>& before,
                      const std::vector<ObjectDigest>& now) {
  std::vector<int> gone;
  std::vector<ObjectDigest> set;
  if (!byIdAscending(now)) {
    // Written as they are, so that the reader refuses them rather than sorting them.
    putIdSteps(out, gone);
    putObjects(out, now);
    return;
  }
  // Both lists ascend by id, so one walk over the two finds every difference. From 1:a 2:b 4:d to
  // 1:a 2:c 5:e, object 4 is gone and 2:c and 5:e are set; object 1 costs nothing.
  std::size_t b = 0;
  std::size_t n = 0;
  while (b < before.size() || n < now.size()) {
    // The end of a list is tested before its element is looked at; the loop's condition means that
    // the other list then has one left.
    if (n == now.size() || (b < before.size() && before[b].id < now[n].id)) {
      gone.push_back(before[b++].id);
    } else if (b == before.size() || now[n].id < before[b].id) {
      set.push_back(now[n++]);
    } else {
      if (before[b].state != now[n].state) set.push_back(now[n]);
      b++;
      n++;
    }
  }
  putIdSteps(out, gone);
  putObjects(out, set);
}

void putCheckpoints(Writer& out, const std::vector<ReplayCheckpoint>& checkpoints) {
  out.varint(checkpoints.size());
  std::int64_t prev_frame = -1;
  const std::vector<ObjectDigest> none;
  // The first checkpoint is compared with an empty digest and so is written whole. Later the
  // pointer goes to the digest in the caller's list, which stays as it is during the loop.
  const std::vector<ObjectDigest>* p_before = &none;
  for (const ReplayCheckpoint& checkpoint : checkpoints) {
    const WorldDigest& digest = checkpoint.digest;
    out.signedVarint(std::int64_t(checkpoint.frame) - prev_frame);
    out.fixed(digest.hash, 8);
    // By way of 32 bits, a negative count becomes a number above the largest int, which the reader
    // refuses.
    out.varint(static_cast<std::uint32_t>(digest.particles));
    out.fixed(digest.particle_state, 4);
    putObjectChanges(out, *p_before, digest.objects);
    prev_frame = checkpoint.frame;
    p_before = &digest.objects;
  }
}

// ---- reading

// Why reading stopped. Running out of bytes (or finding a count more than the bytes left can
// hold) is told apart from a wrong value: in a file whose check sum fails, the first means it
// was cut short, the second that it was damaged.
struct Fault {
  bool ran_out = false;
  std::string what;
};

// A cursor over the bytes that checks before each read. A method that fails notes the fault and
// returns false, so calls can be chained and the first failure ends the reading; the output is set
// only on success. The string is held by reference and must outlive the reader.
class Reader {
 public:
  Reader(const std::string& bytes, std::size_t at) : m_bytes(bytes), m_at(at) {}

  std::size_t at() const { return m_at; }
  const Fault& fault() const { return m_fault; }
  // Where the reader is, for a file that ends too soon: "its frames".
  void section(const char* p_name) { m_p_section = p_name; }

  // Returns false so that a caller can report and leave in one statement.
  bool wrong(const std::string& what) {
    m_fault = Fault{false, what};
    return false;
  }
  bool ranOut() {
    m_fault = Fault{true, std::string("it ends inside ") + m_p_section};
    return false;
  }

  bool byte(std::uint8_t* p_value) {
    if (m_at >= m_bytes.size()) return ranOut();
    *p_value = static_cast<std::uint8_t>(m_bytes[m_at++]);
    return true;
  }
  bool varint(std::uint64_t* p_value) {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      std::uint8_t b = 0;
      if (!byte(&b)) return false;
      // The tenth byte has room for bit 63 alone. A larger value, a continuation bit included, is
      // refused, so the loop ends here at the latest and never shifts by more than 63.
      if (shift == 63 && b > 1) return wrong("a number of more than 64 bits");
      value |= std::uint64_t(b & 0x7f) << shift;
      if ((b & 0x80) == 0) break;
    }
    *p_value = value;
    return true;
  }
  bool signedVarint(std::int64_t* p_value) {
    std::uint64_t bits = 0;
    if (!varint(&bits)) return false;
    *p_value = unzigzag(bits);
    return true;
  }
  bool fixed(std::uint64_t* p_value, int count) {
    // The position never passes the end, so this subtraction cannot wrap.
    if (m_bytes.size() - m_at < std::size_t(count)) return ranOut();
    std::uint64_t value = 0;
    for (int i = 0; i < count; i++) {
      value |= std::uint64_t(static_cast<unsigned char>(m_bytes[m_at++])) << (8 * i);
    }
    *p_value = value;
    return true;
  }
  bool fixed32(std::uint32_t* p_value) {
    std::uint64_t value = 0;
    if (!fixed(&value, 4)) return false;
    *p_value = static_cast<std::uint32_t>(value);
    return true;
  }
  bool text(std::string* p_value) {
    std::uint64_t length = 0;
    if (!varint(&length)) return false;
    // Checked before the bytes left, so an overlong string is reported as a wrong value and not as
    // a file that ends too soon.
    if (length > TEXT_MAX) {
      return wrong("a string of " + std::to_string(length) + " bytes, longer than " +
                   std::to_string(TEXT_MAX));
    }
    if (m_bytes.size() - m_at < length) return ranOut();
    p_value->assign(m_bytes, m_at, length);
    m_at += length;
    return true;
  }
  // A count of items of at least `item_bytes` each, which the bytes left must be able to hold.
  bool count(std::uint64_t* p_value, std::size_t item_bytes, const char* p_what) {
    return varint(p_value) && fits(*p_value, item_bytes, p_what);
  }
  bool fits(std::uint64_t count, std::size_t item_bytes, const char* p_what) {
    // Dividing the bytes left avoids multiplying a count that may be huge: with 10 bytes left and
    // items of 2, a count of 5 passes and 6 does not.
    if (count <= (m_bytes.size() - m_at) / item_bytes) return true;
    m_fault = Fault{
        true, "it claims " + std::to_string(count) + " " + p_what + ", more than its bytes hold"};
    return false;
  }

 private:
  const std::string& m_bytes;
  std::size_t m_at;
  Fault m_fault;
  const char* m_p_section = "its header";
};

std::string frameName(std::int64_t frame) {
  return "frame " + std::to_string(frame);
}

// Fills the replay piece by piece as it reads, so after a failure it holds only a part; the reason
// is then in the Reader.
class ReplayReader {
 public:
  ReplayReader(Reader& in, Replay& replay) : m_in(in), m_replay(replay) {}

  // In the order of the file, stopping at the first part that fails. The frames and the
  // checkpoints are checked against the frame count that the header sets.
  bool read() { return header() && frames() && checkpoints(); }

 private:
  bool header() {
    std::uint64_t value = 0;
    if (!m_in.text(&m_replay.engine_version) || !m_in.fixed(&m_replay.assets, 8)) return false;
    if (!m_in.varint(&value)) return false;
    if (value > std::numeric_limits<std::uint32_t>::max()) {
      return m_in.wrong("a seed of " + std::to_string(value) + ", more than 32 bits");
    }
    m_replay.seed = static_cast<std::uint32_t>(value);
    if (!m_in.varint(&value)) return false;
    if (value < 1 || value > std::uint64_t(std::numeric_limits<int>::max())) {
      return m_in.wrong("a first id of " + std::to_string(value));
    }
    m_replay.first_id = static_cast<int>(value);
    // From here on a file that ends too soon is said to end inside its settings; the header has no
    // more such marks, so this covers the frame count too.
    m_in.section("its settings");
    std::uint64_t settings = 0;
    if (!m_in.count(&settings, SETTING_MIN_BYTES, "settings")) return false;
    if (settings > SETTINGS_MAX) {
      return m_in.wrong(std::to_string(settings) + " settings, more than " +
                        std::to_string(SETTINGS_MAX));
    }
    m_replay.settings.resize(settings);
    for (auto& [key, setting] : m_replay.settings) {
      if (!m_in.text(&key) || !m_in.text(&setting)) return false;
    }
    if (!m_in.varint(&value)) return false;
    if (value > FRAME_COUNT_MAX) {
      return m_in.wrong("a game of " + std::to_string(value) + " frames, more than " +
                        std::to_string(FRAME_COUNT_MAX));
    }
    m_replay.frame_count = static_cast<int>(value);
    return true;
  }

  // A frame number `step` on from `prev`, which must come after it and inside the game.
  bool frameAfter(std::int64_t prev, std::int64_t step, const char* p_kind, std::int64_t* p_frame) {
    const std::int64_t frame = stepFrom(prev, step);
    // A lambda, so that the text is put together only when there is something to report and not
    // for every frame.
    auto name = [&] { return std::string(p_kind) + " " + std::to_string(frame); };
    if (frame < 0) return m_in.wrong(name() + " comes before the game's first frame");
    // Covers a step of zero as well, that is, the same frame twice.
    if (frame <= prev) {
      return m_in.wrong(name() + " comes after " + p_kind + " " + std::to_string(prev));
    }
    if (frame >= m_replay.frame_count) {
      return m_in.wrong(name() + " is past the game's " + std::to_string(m_replay.frame_count) +
                        " frames");
    }
    *p_frame = frame;
    return true;
  }

  bool event(std::int64_t frame, ReplayEvent* p_event) {
    std::uint64_t tag = 0;
    std::int64_t code = 0;
    if (!m_in.varint(&tag) || !m_in.signedVarint(&code)) return false;
    const std::uint64_t kind = tag & 3;
    const std::int64_t action = unzigzag(tag >> 3);
    auto wrong = [&](const std::string& what, std::int64_t value) {
      return m_in.wrong(what + " " + std::to_string(value) + " in " + frameName(frame));
    };
    // The writer puts 3 for a kind it does not know, and that ends here.
    if (kind > ReplayEvent::MOUSE) return wrong("an event of unknown kind", std::int64_t(kind));
    const bool keyboard = kind == ReplayEvent::KEYBOARD;
    if (action < 0 || action > 2)
      return wrong(keyboard ? "keyboard action" : "mouse action", action);
    const int most = keyboard ? int(Keyboard::HYPHEN) : int(Mouse::MIDDLE);
    if (code < -1 || code > most) return wrong(keyboard ? "key" : "mouse button", code);
    p_event->kind = static_cast<ReplayEvent::Kind>(kind);
    p_event->action = static_cast<int>(action);
    p_event->code = static_cast<int>(code);
    if ((tag & 4) == 0) return true;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    if (!m_in.fixed32(&x) || !m_in.fixed32(&y)) return false;
    p_event->x = std::bit_cast<float>(x);
    p_event->y = std::bit_cast<float>(y);
    // Any 32 bits make some float, so infinities and NaN have to be turned away here.
    if (!std::isfinite(p_event->x) || !std::isfinite(p_event->y)) {
      return m_in.wrong("a position that is not a finite number in " + frameName(frame));
    }
    return true;
  }

  bool events(std::int64_t frame, std::uint64_t count, std::vector<ReplayEvent>* p_events) {
    // The total is charged before the first event is made. The list then grows one event at a
    // time, as each is read.
    if (!addEvents(count)) return false;
    for (std::uint64_t i = 0; i < count; i++) {
      p_events->emplace_back();
      if (!event(frame, &p_events->back())) return false;
    }
    return true;
  }

  bool addEvents(std::uint64_t count) {
    // The sum never passes the limit, so the subtraction cannot wrap, while adding a huge count to
    // the sum could.
    if (count > EVENTS_MAX - m_events) {
      return m_in.wrong("more than " + std::to_string(EVENTS_MAX) + " events");
    }
    m_events += count;
    return true;
  }

  bool addFrames(std::uint64_t count) {
    // Only a check: the list's own length is the running total, so this must be called before the
    // frames are added.
    if (count > FRAMES_MAX - m_replay.frames.size()) {
      return m_in.wrong("more than " + std::to_string(FRAMES_MAX) + " frames with events");
    }
    return true;
  }

  bool frames() {
    m_in.section("its frames");
    std::uint64_t records = 0;
    if (!m_in.count(&records, RECORD_MIN_BYTES, "frame records")) return false;
    std::int64_t prev = -1;
    std::vector<ReplayEvent> held;
    for (std::uint64_t r = 0; r < records; r++) {
      std::uint64_t head = 0;
      std::int64_t step = 0;
      std::int64_t frame = 0;
      if (!m_in.varint(&head) || !m_in.signedVarint(&step)) return false;
      if (!frameAfter(prev, step, "frame", &frame)) return false;
      if ((head & 1) != 0) {
        if (!run(frame, head >> 1, held)) return false;
        // A run adds at least one frame, so there is a last one to go on from.
        prev = m_replay.frames.back().frame;
        continue;
      }
      if (!addFrames(1)) return false;
      // The reference holds until the next record, since no other frame is added while this one is
      // filled.
      ReplayFrame& read = m_replay.frames.emplace_back();
      read.frame = static_cast<int>(frame);
      const std::uint64_t discrete = head >> 2;
      // This count came packed in the head and not through count(), so it needs its own check
      // against the bytes left.
      if (!m_in.fits(discrete, EVENT_MIN_BYTES, "events")) return false;
      if (!events(frame, discrete, &read.events)) return false;
      if ((head & 2) == 0) {
        std::uint64_t count = 0;
        if (!m_in.count(&count, EVENT_MIN_BYTES, "held events")) return false;
        held.clear();
        if (!events(frame, count, &held)) return false;
        for (const ReplayEvent& e : held) {
          if (!isHeld(e))
            return m_in.wrong("an event that is not held among those held in " + frameName(frame));
        }
      } else if (!addEvents(held.size())) {
        // A repeated hold takes no bytes in the file but is copied into the frame, so it still
        // counts towards the limit on events.
        return false;
      }
      // Held events go after the discrete ones, where the writer took them from.
      read.events.insert(read.events.end(), held.begin(), held.end());
      prev = frame;
    }
    return true;
  }

  // `extra` + 1 frames from `first` on, one after another, each holding `held` alone.
  bool run(std::int64_t first, std::uint64_t extra, const std::vector<ReplayEvent>& held) {
    // The first frame is already known to lie inside the game, so the difference is at least 1. In
    // a game of 10 frames a run from frame 7 may have 2 more; 3 are refused. The test also keeps
    // the sum below from overflowing.
    if (extra >= std::uint64_t(m_replay.frame_count - first)) {
      return m_in.wrong(frameName(first) + " and the " + std::to_string(extra) +
                        " after it run past the game's " + std::to_string(m_replay.frame_count) +
                        " frames");
    }
    const std::uint64_t length = extra + 1;
    if (!addFrames(length)) return false;
    // Tested by division, so that the product passed to addEvents cannot overflow.
    if (!held.empty() && length > EVENTS_MAX / held.size()) {
      return m_in.wrong("more than " + std::to_string(EVENTS_MAX) + " events");
    }
    if (!addEvents(length * held.size())) return false;
    for (std::uint64_t i = 0; i < length; i++) {
      m_replay.frames.push_back(ReplayFrame{static_cast<int>(first + std::int64_t(i)), held});
    }
    return true;
  }

  bool checkpoints() {
    m_in.section("its checkpoints");
    std::uint64_t count = 0;
    if (!m_in.count(&count, CHECKPOINT_MIN_BYTES, "checkpoints")) return false;
    std::int64_t prev = -1;
    const std::vector<ObjectDigest> none;
    for (std::uint64_t c = 0; c < count; c++) {
      std::int64_t step = 0;
      std::int64_t frame = 0;
      if (!m_in.signedVarint(&step) || !frameAfter(prev, step, "checkpoint", &frame)) return false;
      // Refers into the list that the push at the end of this turn may move, so it is taken anew
      // each time and not used after that push.
      const std::vector<ObjectDigest>& before =
          m_replay.checkpoints.empty() ? none : m_replay.checkpoints.back().digest.objects;
      ReplayCheckpoint checkpoint;
      checkpoint.frame = static_cast<int>(frame);
      if (!digest(frame, before, &checkpoint.digest)) return false;
      m_replay.checkpoints.push_back(std::move(checkpoint));
      prev = frame;
    }
    return true;
  }

  bool digest(std::int64_t frame, const std::vector<ObjectDigest>& before, WorldDigest* p_digest) {
    const std::string where = "checkpoint " + std::to_string(frame);
    std::uint64_t particles = 0;
    if (!m_in.fixed(&p_digest->hash, 8) || !m_in.varint(&particles)) return false;
    if (particles > std::uint64_t(std::numeric_limits<int>::max())) {
      return m_in.wrong(where + " counts " + std::to_string(particles) + " particles");
    }
    p_digest->particles = static_cast<int>(particles);
    if (!m_in.fixed32(&p_digest->particle_state)) return false;

    std::uint64_t count = 0;
    if (!m_in.count(&count, GONE_MIN_BYTES, "objects gone")) return false;
    // The count has been held against the bytes left, so the memory made here is in proportion to
    // the file's size.
    std::vector<int> gone(count);
    int prev_id = 0;
    for (int& id : gone) {
      if (!objectId(where, prev_id, &id)) return false;
      prev_id = id;
    }
    if (!m_in.count(&count, SET_MIN_BYTES, "objects")) return false;
    std::vector<ObjectDigest> set(count);
    // The two lists each start their steps from 0 again.
    prev_id = 0;
    for (ObjectDigest& object : set) {
      if (!objectId(where, prev_id, &object.id) || !m_in.fixed32(&object.state)) return false;
      prev_id = object.id;
    }
    return merge(where, before, gone, set, &p_digest->objects);
  }

  // An id `step` on from `prev`: ids in a checkpoint are positive and ascending.
  bool objectId(const std::string& where, int prev, int* p_id) {
    std::int64_t step = 0;
    if (!m_in.signedVarint(&step)) return false;
    const std::int64_t id = stepFrom(prev, step);
    // Tested at both ends before the cast, so a step that ran to the limit of 64 bits is refused
    // as well.
    if (id > std::numeric_limits<int>::max() || id <= 0) {
      return m_in.wrong(where + " names object " + std::to_string(id));
    }
    if (id <= prev) {
      return m_in.wrong(where + " names object " + std::to_string(id) + " after object " +
                        std::to_string(prev));
    }
    *p_id = static_cast<int>(id);
    return true;
  }

  // The digest before without the objects gone, with the objects set.
  bool merge(const std::string& where, const std::vector<ObjectDigest>& before,
             const std::vector<int>& gone, const std::vector<ObjectDigest>& set,
             std::vector<ObjectDigest>* p_objects) {
    const std::uint64_t most = before.size() + set.size();
    // Checked before memory is reserved, because a checkpoint of 16 bytes that changes nothing
    // still copies the whole digest before it.
    if (most > DIGEST_OBJECTS_MAX - m_digest_objects) {
      return m_in.wrong("more than " + std::to_string(DIGEST_OBJECTS_MAX) +
                        " objects in its checkpoints");
    }
    p_objects->reserve(most);
    std::size_t g = 0;
    std::size_t s = 0;
    auto notHeld = [&] {
      return m_in.wrong(where + " drops object " + std::to_string(gone[g]) +
                        ", which the checkpoint before does not hold");
    };
    for (const ObjectDigest& object : before) {
      while (s < set.size() && set[s].id < object.id) p_objects->push_back(set[s++]);
      // Both lists ascend, so a dropped id below the present object has been passed over and was
      // never there.
      if (g < gone.size() && gone[g] < object.id) return notHeld();
      const bool dropped = g < gone.size() && gone[g] == object.id;
      if (dropped) g++;
      // A set object takes the place of the old one with its id. Before 1:a 2:b 4:d, dropping 4
      // and setting 2:c and 5:e, the result is 1:a 2:c 5:e.
      if (s < set.size() && set[s].id == object.id) {
        p_objects->push_back(set[s++]);
      } else if (!dropped) {
        p_objects->push_back(object);
      }
    }
    // What is left of the dropped ids lies above every object before; what is left of the set ones
    // is new and goes at the end.
    if (g < gone.size()) return notHeld();
    p_objects->insert(p_objects->end(), set.begin() + static_cast<std::ptrdiff_t>(s), set.end());
    // The size reached is at most the number checked above, so the total stays within its limit.
    m_digest_objects += p_objects->size();
    return true;
  }

  Reader& m_in;
  Replay& m_replay;
  std::uint64_t m_events = 0;
  std::uint64_t m_digest_objects = 0;
};

// The replay in `bytes`, or false and the reason in `*p_why`.
bool decode(const std::string& bytes, Replay* p_replay, std::string* p_why) {
  if (bytes.empty()) {
    *p_why = "not a replay (it is empty)";
    return false;
  }
  // Only as many letters are compared as the file has, so one that holds just QXRE passes here and
  // is then reported as cut short.
  if (bytes.compare(0, MAGIC_BYTES, MAGIC, std::min(bytes.size(), MAGIC_BYTES)) != 0) {
    *p_why = "not a replay (it does not start with QXREPLAY)";
    return false;
  }
  const std::string CUT = "the replay is cut short";
  const std::string CRC_WRONG = "the replay is damaged (its check sum does not match)";
  if (bytes.size() < HEAD_BYTES) {
    *p_why = CUT;
    return false;
  }
  const int format = static_cast<unsigned char>(bytes[MAGIC_BYTES]);
  // Looked at before the rest, so a file of another format is named as such instead of being
  // called damaged.
  if (format != REPLAY_FORMAT) {
    *p_why = "a replay of format " + std::to_string(format) + "; this program reads format " +
             std::to_string(REPLAY_FORMAT);
    return false;
  }
  // The body is read before the check sum is looked at, because only the body says where it
  // ends: so a cut file, bytes after the end and a sound file that says something impossible
  // are each told as such.
  Reader in(bytes, HEAD_BYTES);
  if (!ReplayReader(in, *p_replay).read()) {
    const std::size_t size = bytes.size();
    // Takes the last four bytes for the check sum of all before them. If it matches, the bytes are
    // as they were written and the reader's own reason is told; if not, the kind of fault decides
    // between cut short and damaged.
    const bool sealed = size >= HEAD_BYTES + CRC_BYTES &&
                        crcOf(bytes, size - CRC_BYTES) == storedCrc(bytes, size - CRC_BYTES);
    if (sealed) {
      *p_why = "the replay is damaged (" + in.fault().what + ")";
    } else {
      *p_why = in.fault().ran_out ? CUT : CRC_WRONG;
    }
    return false;
  }
  const std::size_t end = in.at();
  if (bytes.size() - end < CRC_BYTES) {
    *p_why = CUT;
    return false;
  }
  // Covers the bytes up to where the body ended, not up to the end of the file, so that extra
  // bytes after a good check sum get a message of their own.
  if (crcOf(bytes, end) != storedCrc(bytes, end)) {
    *p_why = CRC_WRONG;
    return false;
  }
  if (bytes.size() - end > CRC_BYTES) {
    *p_why = "the replay is damaged (" + std::to_string(bytes.size() - end - CRC_BYTES) +
             " bytes follow its check sum)";
    return false;
  }
  return true;
}

// A name beside `path` that no other writer, in this program or another, uses at the same time.
std::string temporaryBeside(const std::string& path) {
  // The name only adds to the path, so the file lies in the same directory and can be renamed into
  // place. Two numbers of 8 hex digits and the closing zero take 17 of the 20 characters.
  std::random_device device;
  char token[20];
  std::snprintf(token, sizeof token, "%08x%08x", device(), device());
  return path + ".tmp-" + token;
}

}  // namespace

}  // namespace qx::replay_file

namespace qx {

// The fields go out in the order in which header(), frames() and checkpoints() take them in.
std::string encodeReplay(const Replay& replay) {
  replay_file::Writer out;
  out.bytes().assign(replay_file::MAGIC, replay_file::MAGIC_BYTES);
  out.byte(static_cast<std::uint8_t>(REPLAY_FORMAT));
  out.text(replay.engine_version);
  out.fixed(replay.assets, 8);
  out.varint(replay.seed);
  // As 32 unsigned bits, a negative id or frame count comes out beyond what the reader takes.
  out.varint(static_cast<std::uint32_t>(replay.first_id));
  out.varint(replay.settings.size());
  for (const auto& [key, value] : replay.settings) {
    out.text(key);
    out.text(value);
  }
  out.varint(static_cast<std::uint32_t>(replay.frame_count));
  replay_file::putFrames(out, replay.frames);
  replay_file::putCheckpoints(out, replay.checkpoints);
  // The sum is worked out before its own four bytes are added, so it covers everything from the
  // magic on.
  out.fixed(replay_file::crcOf(out.bytes(), out.bytes().size()), 4);
  // bytes() gives a reference, so without the move the whole string would be copied.
  return std::move(out.bytes());
}

bool decodeReplay(const std::string& bytes, Replay* p_replay, std::string* p_why) {
  // Decoded into a local replay, so the caller's is left untouched on failure. Either pointer may
  // be null; a null replay just checks the bytes.
  Replay replay;
  std::string why;
  if (!replay_file::decode(bytes, &replay, &why)) {
    if (p_why != nullptr) *p_why = why;
    return false;
  }
  if (p_replay != nullptr) *p_replay = std::move(replay);
  return true;
}

// Writes a temporary file first and renames it over `path` only when it is complete, so a failed
// write leaves an earlier replay there as it was.
bool writeReplayFile(const std::string& path, const Replay& replay, std::string* p_why) {
  const std::string bytes = encodeReplay(replay);
  const std::string temp = replay_file::temporaryBeside(path);
  auto fail = [&](int error) {
    if (p_why != nullptr) *p_why = "cannot write " + path + " (" + std::strerror(error) + ")";
    return false;
  };
  std::FILE* p_file = std::fopen(temp.c_str(), "wb");
  if (p_file == nullptr) return fail(errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), p_file) == bytes.size();
  int error = written ? 0 : errno;
  // Closing writes out what is still buffered, so a full disk may show only here. An earlier error
  // is kept, as it is nearer to the cause.
  if (std::fclose(p_file) != 0 && error == 0) error = errno;
  if (written && error == 0) {
    if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
    error = errno;
  }
  // The error was saved before this call, which may set errno itself.
  std::remove(temp.c_str());
  // A short write can leave errno at 0, which would read as success; EIO stands in for it.
  return fail(error != 0 ? error : EIO);
}

bool readReplayFile(const std::string& path, Replay* p_replay, std::string* p_why) {
  auto fail = [&](const std::string& reason) {
    if (p_why != nullptr) *p_why = "cannot read " + path + " (" + reason + ")";
    return false;
  };
  const std::string MOST = "a replay's " + std::to_string(REPLAY_MAX_BYTES);
  std::error_code size_error;
  const std::uintmax_t size = std::filesystem::file_size(path, size_error);
  // When the size cannot be told this check is passed over, and opening the file reports what is
  // wrong, if anything.
  if (!size_error && size > REPLAY_MAX_BYTES) {
    return fail("it is " + std::to_string(size) + " bytes, more than " + MOST);
  }
  std::FILE* p_file = std::fopen(path.c_str(), "rb");
  if (p_file == nullptr) return fail(std::strerror(errno));
  // Not every file says its size (a pipe): the reading itself stops past the limit.
  std::string bytes;
  char buffer[1 << 16];
  std::size_t got = 0;
  // Stops after the first piece that goes past the limit, so at most one buffer more than the
  // limit is held.
  while (bytes.size() <= REPLAY_MAX_BYTES &&
         (got = std::fread(buffer, 1, sizeof buffer, p_file)) > 0) {
    bytes.append(buffer, got);
  }
  // A read of nothing may mean the end or an error. The error is taken before the file is closed,
  // since closing may change errno.
  const int error = std::ferror(p_file) ? errno : 0;
  std::fclose(p_file);
  if (error != 0) return fail(std::strerror(error));
  if (bytes.size() > REPLAY_MAX_BYTES) return fail("it is more than " + MOST + " bytes");
  std::string why;
  if (decodeReplay(bytes, p_replay, &why)) return true;
  if (p_why != nullptr) *p_why = path + ": " + why;
  return false;
}

}  // namespace qx
