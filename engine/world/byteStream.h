// The raw pieces of serialized records, shared by every type that writes or reads one: values
// as their bytes in the machine's order (little-endian here), on a stream or in a buffer in
// memory, strings as an 8-byte length and their bytes, and the guarded reading of a length that
// came from outside. Engine-internal.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>

namespace qx::bytes {

static_assert(std::endian::native == std::endian::little,
              "records are little-endian; a big-endian build would need byte swaps here");

template <typename T>
void put(std::ostream& out, T value) {
  static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
  out.write(reinterpret_cast<const char*>(&value), sizeof(value));
}

// True when all of the value's bytes were there; otherwise `value` keeps what it held (a record
// cut short must not hand half a number to a setter).
template <typename T>
bool get(std::istream& in, T& value) {
  static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
  T read;
  if (!in.read(reinterpret_cast<char*>(&read), sizeof(read))) return false;
  value = read;
  return true;
}

// The same values appended to a buffer in memory, for messages built whole before they are
// sent.
template <typename T>
void put(std::string& out, T value) {
  static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
  out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Reads a value from the `size` bytes at `p_data`, starting at `at`, and moves `at` past it.
// False when fewer bytes are left than the value takes; `value` and `at` then stay as they were.
template <typename T>
bool get(const char* p_data, std::size_t size, std::size_t& at, T& value) {
  static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
  if (at > size || size - at < sizeof(T)) return false;
  std::memcpy(&value, p_data + at, sizeof(T));
  at += sizeof(T);
  return true;
}

// One byte, 0 or 1. Read back, any byte but 0 counts as true: a bool must never hold another
// bit pattern.
void putBool(std::ostream& out, bool value);
bool getBool(std::istream& in, bool& value);

void putString(std::ostream& out, const std::string& text);

// What became of a string whose length was read from the stream.
enum class Text {
  READ,     // all of it is in `text`
  NO_ROOM,  // the length cannot be had at all: nothing after the length was read
  CUT,      // the stream ends before the string does: it is read to its end (eof and fail set)
};

// Reads the 8-byte length of a string or a list. False when the stream had no 8 bytes left.
bool getLength(std::istream& in, std::uint64_t& length);

// Reads `length` bytes into `text`. A length whose room with a terminator does not fit the size
// type, or whose room the allocator refuses, gets NO_ROOM. A length longer than what is left
// in the stream is a record cut short, not a want of room: nothing is allocated, and the
// stream is left at its end as a short read would leave it, so that the record's final check
// reports the end of the stream. Where the stream cannot tell how much it holds, the bytes are
// taken as they come, so that the room never runs ahead of them.
Text getText(std::istream& in, std::uint64_t length, std::string& text);

// Bytes between the read position and the end of the stream, or -1 when the stream cannot say
// (not seekable). The stream's state and position are left as they were.
std::int64_t bytesLeft(std::istream& in);

// How many items of `item_size` bytes a list that claims `count` of them could hold given what
// is left in the stream: room to reserve ahead without trusting the count.
std::uint64_t plausibleCount(std::istream& in, std::uint64_t count, std::uint64_t item_size);

}  // namespace qx::bytes
