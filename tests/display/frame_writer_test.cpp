// The thread that writes recorded frames: every picture lands under its own name however the
// ring of buffers turns; a full queue skips the frame and counts it instead of waiting;
// finishing writes everything queued; a file that cannot be written is counted and logged, and
// the writer goes on with the next.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/display/FrameWriter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/poll.h"

namespace {

using qx::FrameWriter;

// A picture of its own for each seed, of a size of its own.
void paint(FrameWriter::Picture& picture, int seed) {
  picture.width = 3 + static_cast<unsigned>(seed);
  picture.height = 2 + static_cast<unsigned>(seed % 3);
  picture.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
  for (size_t i = 0; i < picture.rgba.size(); i++)
    picture.rgba[i] = static_cast<std::uint8_t>(i * 29 + static_cast<size_t>(seed) * 71);
}

// Fills the next buffer with the seed's picture and queues it as `file`.
bool put(FrameWriter& writer, const std::string& file, int seed) {
  FrameWriter::Picture* p_picture = writer.next();
  if (!p_picture) return false;
  paint(*p_picture, seed);
  return writer.queue(file);
}

// Whether `file` holds the seed's picture, pixel for pixel.
bool holds(const std::string& file, int seed) {
  FrameWriter::Picture want;
  paint(want, seed);
  sf::Image image;
  if (!image.loadFromFile(file) || image.getSize() != sf::Vector2u(want.width, want.height))
    return false;
  const std::uint8_t* p_read = image.getPixelsPtr();
  return std::vector<std::uint8_t>(p_read, p_read + want.rgba.size()) == want.rgba;
}

std::string fileOf(const qxtest::TempDir& dir, int seed) {
  return dir.path() + "/frame-" + std::to_string(seed) + ".png";
}

}  // namespace

// Two pictures at a time through three buffers: the ring's start moves round every buffer, and
// each picture keeps its own name and size.
TEST(FrameWriter, EachPictureIsWrittenUnderItsOwnName) {
  qxtest::TempDir dir;
  FrameWriter writer(3);
  for (int seed = 0; seed < 10; seed += 2) {
    ASSERT_TRUE(put(writer, fileOf(dir, seed), seed));
    ASSERT_TRUE(put(writer, fileOf(dir, seed + 1), seed + 1));
    ASSERT_TRUE(qxtest::waitUntil([&] { return writer.getWritten() == seed + 2; }, 20));
  }
  writer.finish();
  for (int seed = 0; seed < 10; seed++) EXPECT_TRUE(holds(fileOf(dir, seed), seed)) << seed;
  EXPECT_EQ(writer.getSkipped(), 0);
  EXPECT_EQ(writer.getFailed(), 0);
  // Only a buffer given by next() can be queued.
  EXPECT_FALSE(writer.queue(fileOf(dir, 99)));
}

// The writer is held up in its first file, a pipe nobody reads yet: its opening waits for a
// reader. The queue fills, and the frames after are skipped at once and counted. Once the
// pipe is read, the queue empties and takes frames again.
TEST(FrameWriter, AFullQueueSkipsFramesAndCountsThem) {
  qxtest::TempDir dir;
  const std::string pipe = dir.path() + "/held.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  FrameWriter writer(2);
  EXPECT_TRUE(put(writer, pipe, 0));
  EXPECT_TRUE(put(writer, fileOf(dir, 1), 1));
  EXPECT_FALSE(put(writer, fileOf(dir, 2), 2));
  EXPECT_FALSE(put(writer, fileOf(dir, 3), 3));
  EXPECT_EQ(writer.getSkipped(), 2);
  EXPECT_EQ(writer.getWritten(), 0);

  // Reading the pipe lets the writer on (the picture is small enough for the pipe's buffer).
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(qxtest::waitUntil([&] { return writer.getWritten() == 2; }, 20));
  EXPECT_TRUE(put(writer, fileOf(dir, 4), 4));
  writer.finish();
  char signature[4] = {};
  EXPECT_EQ(read(reader, signature, sizeof signature), 4);
  close(reader);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");

  EXPECT_EQ(writer.getWritten(), 3);
  EXPECT_EQ(writer.getSkipped(), 2);
  EXPECT_TRUE(holds(fileOf(dir, 1), 1));
  EXPECT_TRUE(holds(fileOf(dir, 4), 4));
  EXPECT_FALSE(std::filesystem::exists(fileOf(dir, 2)));
  EXPECT_FALSE(std::filesystem::exists(fileOf(dir, 3)));
}

// Finishing at once after a full queue of window-sized pictures still writes them all; frames
// after that are skipped.
TEST(FrameWriter, FinishingWritesEverythingQueued) {
  qxtest::TempDir dir;
  FrameWriter writer(4);
  for (int seed = 0; seed < 4; seed++) {
    FrameWriter::Picture* p_picture = writer.next();
    ASSERT_NE(p_picture, nullptr);
    p_picture->width = 1024;
    p_picture->height = 768;
    p_picture->rgba.assign(1024 * 768 * 4, static_cast<std::uint8_t>(40 * seed));
    ASSERT_TRUE(writer.queue(fileOf(dir, seed)));
  }
  writer.finish();
  EXPECT_EQ(writer.getWritten(), 4);
  for (int seed = 0; seed < 4; seed++) {
    sf::Image image;
    ASSERT_TRUE(image.loadFromFile(fileOf(dir, seed))) << seed;
    EXPECT_EQ(image.getPixel(1023, 767).r, 40 * seed) << seed;
  }
  EXPECT_EQ(writer.next(), nullptr);
  EXPECT_EQ(writer.getSkipped(), 1);
}

TEST(FrameWriter, AFileThatCannotBeWrittenIsLoggedAndTheNextIsWritten) {
  qxtest::LogCapture log;
  qxtest::TempDir dir;
  const std::string nowhere = dir.path() + "/no/such/folder/frame.png";
  FrameWriter writer;
  ASSERT_TRUE(put(writer, nowhere, 0));
  ASSERT_TRUE(put(writer, fileOf(dir, 1), 1));
  writer.finish();
  EXPECT_EQ(writer.getFailed(), 1);
  EXPECT_EQ(writer.getWritten(), 1);
  EXPECT_TRUE(holds(fileOf(dir, 1), 1));
  EXPECT_TRUE(log.has("FrameWriter: Error! Could not write " + nowhere + "."));
}
