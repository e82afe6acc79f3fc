// Writes pictures as PNG files on a thread of its own, so that a game that records its frames
// spends only the copy of each frame, not its encoding, in the frame's time. The pictures wait
// in a short queue of buffers that are kept and reused; when every buffer is still waiting to be
// written, the frame is skipped and counted rather than waited for. Used from one thread (the
// game's); the writing thread touches nothing but its buffers and the files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qx {

// Pictures queued beyond this many are skipped: about a tenth of a second of a game's frames
// when every frame is recorded, while one is being written.
const int DEFAULT_FRAME_QUEUE = 4;

class FrameWriter {
 public:
  // A picture to write: width x height pixels, four bytes each (red, green, blue, alpha), row
  // after row, as DisplayManager::grabFrame() takes it.
  struct Picture {
    std::vector<std::uint8_t> rgba;
    unsigned width = 0;
    unsigned height = 0;
  };

  // Starts the writing thread, with `queue_length` buffers (at least 1).
  explicit FrameWriter(int queue_length = DEFAULT_FRAME_QUEUE);
  // Finishes (see finish()).
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // The buffer for the next picture, to fill and then hand over with queue(); the same buffer
  // until it is queued. nullptr when every buffer is waiting to be written (or the writer has
  // finished): the frame is skipped, and counted.
  Picture* next();
  // Queues the picture filled in the buffer next() gave, to be written as `file`. False when
  // there is no such buffer (next() gave none).
  bool queue(const std::string& file);
  // Writes what is queued, then stops the thread; later pictures are skipped. Logs the files
  // that could not be written. Takes as long as the queued pictures take to write.
  void finish();

  // Pictures written so far, pictures skipped, and files that could not be written.
  int getWritten() const;
  int getSkipped() const;
  int getFailed() const;

 private:
  struct Queue;
  void work();
  void reportFailures();
  std::unique_ptr<Queue> m_p_queue;
};

}  // namespace qx
