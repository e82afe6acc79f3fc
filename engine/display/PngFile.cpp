/*
 * Builds a whole PNG in memory, then writes it to disk in one call. The pixels are copied row by
 * row behind a filter byte, compressed as a single zlib stream and wrapped in length-and-CRC
 * chunks. The output is opened only after compression succeeds, so an earlier failure leaves a
 * file already at that path as it was.
 */
#include "engine/display/PngFile.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace qx {

namespace {

// Most significant byte first, whatever the machine's own order: 640 is appended as 0, 0, 2, 128.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk: its length, type and data, and the CRC of type and data.
void putChunk(std::vector<std::uint8_t>& out, const char* p_type, const std::uint8_t* p_data,
              std::size_t size) {
  putBigEndian(out, static_cast<std::uint32_t>(size));
  // An offset rather than a pointer, because the inserts below may reallocate the vector. The CRC
  // starts here, so it leaves out the length.
  const std::size_t type_at = out.size();
  out.insert(out.end(), p_type, p_type + 4);
  if (size > 0) out.insert(out.end(), p_data, p_data + size);
  const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(size + 4));
  putBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool writePngFile(const std::string& path, const std::uint8_t* p_rgba, unsigned width,
                  unsigned height) {
  if (!p_rgba || width == 0 || height == 0 || width > (1u << 24) || height > (1u << 24))
    return false;
  // Each row: the filter byte (0, none) and the row's pixels.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> raw((row_bytes + 1) * height);
  for (unsigned y = 0; y < height; y++) {
    std::uint8_t* p_row = raw.data() + (row_bytes + 1) * y;
    p_row[0] = 0;
    std::memcpy(p_row + 1, p_rgba + row_bytes * y, row_bytes);
  }
  // Goes in as the buffer's capacity and comes back as the bytes used, so later steps take
  // packed_size, not packed.size().
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                Z_BEST_SPEED) != Z_OK)
    return false;

  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  file.reserve(file.size() + packed_size + 64);
  std::vector<std::uint8_t> header;
  putBigEndian(header, width);
  putBigEndian(header, height);
  // Eight bits a channel, colour with alpha, deflate, no filtering beyond per row, no interlace.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  putChunk(file, "IHDR", header.data(), header.size());
  putChunk(file, "IDAT", packed.data(), packed_size);
  putChunk(file, "IEND", nullptr, 0);

  std::FILE* p_file = std::fopen(path.c_str(), "wb");
  if (!p_file) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), p_file) == file.size();
  // Closing comes first so that it happens even after a short write; it also reports errors in
  // flushing buffered data.
  return std::fclose(p_file) == 0 && written;
}

}  // namespace qx
