/*
 * Turns the mirror's records into bytes and back. A writer returns a string that starts with the
 * kind's byte, while a reader starts just after that byte, once the kind is known. The two must
 * agree on the order and width of the fields, since nothing in the bytes marks where one ends.
 * Readers check lengths only; whether a particle batch makes sense is asked afterwards with
 * inBounds(), and batch() then rebuilds it.
 */
#include "engine/extras/mirrorWire.h"

#include <cmath>
#include <cstring>

#include "engine/world/byteStream.h"

namespace qx::wire {

namespace {

std::string kindOnly(char kind) {
  return std::string(1, kind);
}

// A record of one 4-byte number.
std::string numberRecord(char kind, std::int32_t value) {
  std::string record(1, kind);
  bytes::put(record, value);
  return record;
}

// The mirror's strings: a 4-byte length, then the bytes.
void putText(std::string& out, const std::string& text) {
  bytes::put(out, static_cast<std::int32_t>(text.size()));
  out += text;
}

}  // namespace

// Two bytes in all, the kind and the number; beginsFrame() counts on that length when it looks
// past this record.
std::string formatRecord(std::uint8_t format) {
  std::string record(1, FORMAT);
  bytes::put(record, format);
  return record;
}

std::string frameRecord(std::int32_t frame) {
  return numberRecord(FRAME, frame);
}

std::string updateRecord() {
  return kindOnly(UPDATE);
}

// The type must fit MAX_TYPE_NAME and the attributes MAX_RECORD, because readCreate() fails on
// anything longer and the stream cannot be read on from there.
std::string createRecord(std::int32_t id, const std::string& type, const std::string& attributes) {
  std::string record = numberRecord(CREATE, id);
  putText(record, type);
  putText(record, attributes);
  return record;
}

std::string syncRecord(std::int32_t id, const std::string& attributes) {
  std::string record = numberRecord(SYNC, id);
  putText(record, attributes);
  return record;
}

std::string deleteRecord(std::int32_t id) {
  return numberRecord(REMOVE, id);
}

std::string particlesRecord(const ParticleBatch& batch) {
  std::string record = numberRecord(PARTICLES, batch.count);
  // These ten land in ParticlesRecord::values in this order, and batch() picks them out by index:
  // 0 and 1 are the position, 2 its spread, 6 the size, 8 the speed. A change of order here needs
  // the same change there.
  for (float value : {batch.position.getX(), batch.position.getY(), batch.position_spread,
                      batch.direction.getX(), batch.direction.getY(), batch.direction_spread,
                      batch.size, batch.size_spread, batch.speed, batch.speed_spread})
    bytes::put(record, value);
  // The template argument fixes the width at four bytes, whatever type the field has. The whole
  // record comes to 1 + 4 + 40 + 8 + 6 + 8 = 67 bytes.
  bytes::put<std::int32_t>(record, batch.age);
  bytes::put<std::int32_t>(record, batch.age_spread);
  for (std::uint8_t value :
       {batch.opacity, batch.opacity_spread, batch.r, batch.g, batch.b, batch.color_spread})
    bytes::put(record, value);
  bytes::put<std::int32_t>(record, batch.type);
  bytes::put<std::int32_t>(record, batch.seed);
  return record;
}

std::string audioRecord(std::uint8_t action, const std::string& label, bool loop) {
  std::string record(1, AUDIO);
  bytes::put(record, action);
  putText(record, label);
  bytes::put<std::uint8_t>(record, loop ? 1 : 0);
  return record;
}

std::string backgroundRecord(std::int32_t colour) {
  return numberRecord(BACKGROUND, colour);
}

std::string gameOverRecord() {
  return kindOnly(GAME_OVER);
}

std::string fullRecord() {
  return kindOnly(FULL);
}

// One kind byte and four for the number make the five bytes of REPORT_SIZE, which isReport()
// demands exactly.
std::string reportRecord(std::int32_t frame) {
  return numberRecord(REPORT, frame);
}

bool isReport(const char* p_data, std::size_t size) {
  return p_data != nullptr && size == REPORT_SIZE && p_data[0] == REPORT;
}

bool beginsFrame(const std::string& message) {
  // Skips a leading format record: in 'V', 1, 'F' the kind is looked for at index 2, in a plain
  // 'F' message at index 0. An empty message, or a format record alone, fails the bounds test
  // below and is no frame.
  const std::size_t at = message.size() >= 2 && message[0] == FORMAT ? 2 : 0;
  return at < message.size() && message[at] == FRAME;
}

bool MessageReader::integer(std::int32_t& value) {
  return bytes::get(m_p_data, m_size, m_at, value);
}

bool MessageReader::number(float& value) {
  return bytes::get(m_p_data, m_size, m_at, value);
}

bool MessageReader::byte(std::uint8_t& value) {
  return bytes::get(m_p_data, m_size, m_at, value);
}

bool MessageReader::text(std::string& out, std::uint32_t limit) {
  std::int32_t length = 0;
  // Works on a copy of the position, so a refused string leaves the reader where it was, before
  // the length.
  std::size_t at = m_at;
  // The sign is tested before the cast, which would turn a negative length into a huge one. The
  // length is compared with the bytes left rather than added to the position, so the sum cannot
  // overflow.
  if (!bytes::get(m_p_data, m_size, at, length) || length < 0 ||
      static_cast<std::uint32_t>(length) > limit || m_size - at < static_cast<std::size_t>(length))
    return false;
  out.assign(m_p_data + at, static_cast<std::size_t>(length));
  m_at = at + static_cast<std::size_t>(length);
  return true;
}

bool readFormat(MessageReader& reader, std::uint8_t& format) {
  return reader.byte(format);
}

bool readNumber(MessageReader& reader, std::int32_t& number) {
  return reader.integer(number);
}

std::uint32_t ObjectRecord::attributeWord() const {
  std::uint32_t word = 0xffffffffu;
  // Copied bytewise because a string's data need not be aligned for a 4-byte read.
  if (attributes.size() >= 4) std::memcpy(&word, attributes.data(), 4);
  return word;
}

bool readCreate(MessageReader& reader, ObjectRecord& record) {
  return reader.integer(record.id) && reader.text(record.type, MAX_TYPE_NAME) &&
         reader.text(record.attributes, MAX_RECORD);
}

bool readSync(MessageReader& reader, ObjectRecord& record) {
  return reader.integer(record.id) && reader.text(record.attributes, MAX_RECORD);
}

// Reads every field even when an earlier value is absurd, so that a batch refused by inBounds()
// still leaves the reader at the next record.
bool readParticles(MessageReader& reader, ParticlesRecord& record) {
  if (!reader.integer(record.count)) return false;
  for (float& value : record.values)
    if (!reader.number(value)) return false;
  if (!reader.integer(record.age) || !reader.integer(record.age_spread)) return false;
  for (std::uint8_t& value : record.colour)
    if (!reader.byte(value)) return false;
  return reader.integer(record.type) && reader.integer(record.seed);
}

bool ParticlesRecord::inBounds() const {
  bool sane = count >= 0 && count <= MAX_BATCH &&
              (type == PLAIN_PARTICLE || type == FIREWORK_PARTICLE) && age >= 0 &&
              age <= MAX_PARTICLE_AGE && age_spread >= 0 && age_spread <= MAX_PARTICLE_AGE;
  // Infinities and NaN are refused along with large values. The colour bytes need no test, as any
  // value from 0 to 255 is a valid one.
  for (float value : values)
    sane = sane && std::isfinite(value) && std::fabs(value) <= MAX_PARTICLE_VALUE;
  return sane;
}

// The cast to ParticleType relies on inBounds() having accepted the number.
ParticleBatch ParticlesRecord::batch() const {
  return ParticleBatch{count, Vector(values[0], values[1]), values[2], Vector(values[3], values[4]),
                       values[5], values[6], values[7], values[8], values[9], age, age_spread,
                       colour[0], colour[1], colour[2], colour[3], colour[4], colour[5],
                       static_cast<ParticleType>(type),
                       // The server's seed: the same particles as there.
                       seed};
}

bool readAudio(MessageReader& reader, AudioRecord& record) {
  std::uint8_t loop = 0;
  if (!reader.byte(record.action) || !reader.text(record.label, MAX_LABEL) || !reader.byte(loop))
    return false;
  record.loop = loop != 0;
  return true;
}

}  // namespace qx::wire
