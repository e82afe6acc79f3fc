#include "engine/world/byteStream.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <streambuf>

namespace qx::bytes {

void putBool(std::ostream& out, bool value) {
  put<std::uint8_t>(out, value ? 1 : 0);
}

bool getBool(std::istream& in, bool& value) {
  std::uint8_t byte = 0;
  if (!get(in, byte)) return false;
  value = byte != 0;
  return true;
}

void putString(std::ostream& out, const std::string& text) {
  put<std::uint64_t>(out, text.size());
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool getLength(std::istream& in, std::uint64_t& length) {
  return get(in, length);
}

std::int64_t bytesLeft(std::istream& in) {
  // Asked of the buffer rather than with tellg/seekg, which would set or clear the stream's
  // eof and fail bits that the record's final check reports.
  std::streambuf* p_buffer = in.rdbuf();
  if (!p_buffer) return -1;
  const std::streampos NOWHERE(std::streamoff(-1));
  std::streampos here = p_buffer->pubseekoff(0, std::ios::cur, std::ios::in);
  if (here == NOWHERE) return -1;
  std::streampos end = p_buffer->pubseekoff(0, std::ios::end, std::ios::in);
  p_buffer->pubseekpos(here, std::ios::in);
  if (end == NOWHERE || end < here) return -1;
  return static_cast<std::int64_t>(end - here);
}

std::uint64_t plausibleCount(std::istream& in, std::uint64_t count, std::uint64_t item_size) {
  std::int64_t left = bytesLeft(in);
  if (left < 0 || item_size == 0) return 0;
  return std::min(count, static_cast<std::uint64_t>(left) / item_size);
}

namespace {

// Where a string runs past the end of the stream: the stream ends here, with the state a
// short read leaves, and the bytes it did hold are not taken into room that could not be used.
Text endHere(std::istream& in) {
  in.ignore(std::numeric_limits<std::streamsize>::max());
  in.setstate(std::ios::eofbit | std::ios::failbit);
  return Text::CUT;
}

// Takes the bytes in pieces, for streams that cannot say how much they hold: the string grows
// only by what actually arrived.
Text getTextInPieces(std::istream& in, std::uint64_t length, std::string& text) {
  const std::uint64_t PIECE = 64 * 1024;
  std::string read;
  try {
    while (read.size() < length) {
      std::size_t piece = static_cast<std::size_t>(std::min(PIECE, length - read.size()));
      std::size_t had = read.size();
      read.resize(had + piece);
      if (!in.read(&read[had], static_cast<std::streamsize>(piece))) return Text::CUT;
    }
  } catch (const std::bad_alloc&) {
    return Text::NO_ROOM;
  } catch (const std::length_error&) {
    return Text::NO_ROOM;
  }
  text = std::move(read);
  return Text::READ;
}

}  // namespace

Text getText(std::istream& in, std::uint64_t length, std::string& text) {
  // Room for the bytes and a terminator, as a C string would need: a length of 2^64 - 1 has
  // none.
  std::string room;
  if (length >= static_cast<std::uint64_t>(room.max_size())) return Text::NO_ROOM;
  std::int64_t left = bytesLeft(in);
  if (left < 0) return getTextInPieces(in, length, text);
  if (length > static_cast<std::uint64_t>(left)) return endHere(in);
  try {
    room.resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    return Text::NO_ROOM;
  } catch (const std::length_error&) {
    return Text::NO_ROOM;
  }
  if (!in.read(room.data(), static_cast<std::streamsize>(length))) return Text::CUT;
  text = std::move(room);
  return Text::READ;
}

}  // namespace qx::bytes
