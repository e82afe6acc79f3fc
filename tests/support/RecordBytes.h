// Serialized records built by hand, byte by byte and little-endian, from the record's layout:
// what the engine's writer must produce and what its reader must accept, without using either.
#pragma once

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>

namespace qxtest {

class RecordBytes {
 public:
  RecordBytes& u32(std::uint32_t v) { return little(v, 4); }
  RecordBytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  RecordBytes& f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
  RecordBytes& u64(std::uint64_t v) { return little(v, 8); }
  RecordBytes& byte(std::uint8_t v) { return little(v, 1); }
  RecordBytes& flag(bool v) { return byte(v ? 1 : 0); }
  RecordBytes& vec(float x, float y) { return f32(x).f32(y); }
  // A string: its length in 8 bytes, then its bytes.
  RecordBytes& str(const std::string& s) {
    u64(s.size());
    m_text += s;
    return *this;
  }
  // Bytes as they are, with no length (a string's tail, a forged length's victims).
  RecordBytes& raw(const std::string& s) {
    m_text += s;
    return *this;
  }

  const std::string& text() const { return m_text; }
  operator const std::string&() const { return m_text; }

 private:
  RecordBytes& little(std::uint64_t v, int count) {
    for (int i = 0; i < count; i++) m_text.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return *this;
  }

  std::string m_text;
};

// "20 00 00 00 ...": bytes in hexadecimal, for readable failures.
inline std::string hex(const std::string& bytes) {
  static const char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    if (!text.empty()) text += ' ';
    text += DIGITS[c >> 4];
    text += DIGITS[c & 0xf];
  }
  return text;
}

}  // namespace qxtest
