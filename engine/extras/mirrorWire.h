// The world mirror's wire format: the kinds of record a served game and its watchers exchange,
// the bytes of each, and the limits a watcher holds what it reads to. The one place that knows
// the layout: the server, the watcher, the tests' own servers and the fuzz seeds all write and
// read through it. Engine-internal.
//
// A message is a run of records, each its kind's byte and then its fields: numbers as their 4
// bytes (little-endian), a string as its 4-byte length and its bytes. An object's attributes go
// as one string holding the object's own record (its attribute word, then the attributes, whose
// strings have 8-byte lengths: the object records' format, which is kept in files too).
//
// A watch starts with a FORMAT record naming the format the server speaks. A server that changes
// the layout of any record raises WATCH_FORMAT, so that a watcher of another build refuses the
// stream with a clear line rather than misreading it record by record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/extras/particles.h"

namespace qx::wire {

// The format this build speaks and reads.
const std::uint8_t WATCH_FORMAT = 1;

// Record kinds, the first byte of each record.
const char FORMAT = 'V';  // the format's number, one byte: first of all to a joining watcher
const char CREATE = 'C';
const char SYNC = 'S';
const char REMOVE = 'D';
const char PARTICLES = 'P';
const char AUDIO = 'A';
const char GAME_OVER = 'G';
// A frame begins: its number, then a step of the world. What follows until UPDATE was made
// before the frame's world update, what comes after it during or after the update.
const char FRAME = 'F';
const char UPDATE = 'U';
const char BACKGROUND = 'B';  // the window's background, one of the named colours
// To a watcher beyond those served, before it is closed. Sent alone and before any FORMAT: a
// full game is told as such to a watcher of any format.
const char FULL = 'X';
// From a watcher to its server: the number of the frame it has got to. It is all a watcher ever
// says.
const char REPORT = 'R';
const std::size_t REPORT_SIZE = 5;

// Limits a watcher holds what it reads to.
const std::uint32_t MAX_TYPE_NAME = 256;
const std::uint32_t MAX_LABEL = 256;
const std::uint32_t MAX_RECORD = 64 << 10;
const int MAX_BATCH = 2000;             // particles in one batch
const int MAX_PARTICLE_AGE = 100000;    // steps
const float MAX_PARTICLE_VALUE = 1e6f;  // places, sizes, speeds and their spreads

// --- Writing: each gives one whole record. ---------------------------------------------------

std::string formatRecord(std::uint8_t format = WATCH_FORMAT);
std::string frameRecord(std::int32_t frame);
std::string updateRecord();
// `attributes` is the object's own record (Object::serialize); a new object's type goes ahead of
// it, so that the watcher can give the copy its type before anything else.
std::string createRecord(std::int32_t id, const std::string& type, const std::string& attributes);
std::string syncRecord(std::int32_t id, const std::string& attributes);
std::string deleteRecord(std::int32_t id);
std::string particlesRecord(const ParticleBatch& batch);
// `action` is one of AudioCue's.
std::string audioRecord(std::uint8_t action, const std::string& label, bool loop);
std::string backgroundRecord(std::int32_t colour);
std::string gameOverRecord();
std::string fullRecord();
std::string reportRecord(std::int32_t frame);

// Whether a watcher's message is a report (anything else it writes means nothing).
bool isReport(const char* p_data, std::size_t size);
// Whether a server's message begins one of its frames (the first of a watch does after the
// format's record).
bool beginsFrame(const std::string& message);

// --- Reading ---------------------------------------------------------------------------------

// Reads a message from the other side: every read checks that its bytes are there, and a
// string's length against a limit, before it takes anything.
class MessageReader {
 public:
  MessageReader(const char* p_data, std::size_t size) : m_p_data(p_data), m_size(size) {}
  bool done() const { return m_at == m_size; }
  bool integer(std::int32_t& value);
  bool number(float& value);
  bool byte(std::uint8_t& value);
  // A string of at most `limit` bytes.
  bool text(std::string& out, std::uint32_t limit);

 private:
  const char* m_p_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// What follows each kind's byte. Each reader is false when the record is cut short or a string
// in it is longer than its limit: the stream cannot be read on from there.
bool readFormat(MessageReader& reader, std::uint8_t& format);
// A frame's, a deletion's (the id) or a background's number.
bool readNumber(MessageReader& reader, std::int32_t& number);

struct ObjectRecord {
  std::int32_t id = 0;
  std::string type;  // a new object's only
  std::string attributes;
  // The attribute word the object's record starts with; all bits for one too short to hold it.
  std::uint32_t attributeWord() const;
};
bool readCreate(MessageReader& reader, ObjectRecord& record);
bool readSync(MessageReader& reader, ObjectRecord& record);

// A batch as it came: its type still a number, its values not yet checked.
struct ParticlesRecord {
  std::int32_t count = 0;
  float values[10] = {};  // place, its spread, direction, its spread, size, speed and spreads
  std::int32_t age = 0, age_spread = 0;
  std::uint8_t colour[6] = {};  // opacity, its spread, red, green, blue, colour spread
  std::int32_t type = 0;
  std::int32_t seed = -1;
  // Values a game asks for: a few thousand particles, ages of minutes at most, finite sizes,
  // speeds and places (the scattering arithmetic assumes them), a known type.
  bool inBounds() const;
  // The batch to scatter; only for a record in bounds.
  ParticleBatch batch() const;
};
bool readParticles(MessageReader& reader, ParticlesRecord& record);

struct AudioRecord {
  std::uint8_t action = 0;  // one of AudioCue's, or an unknown number
  std::string label;
  bool loop = false;
};
bool readAudio(MessageReader& reader, AudioRecord& record);

}  // namespace qx::wire
