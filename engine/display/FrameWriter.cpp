#include "engine/display/FrameWriter.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/LogManager.h"
#include "engine/display/PngFile.h"

namespace qx {

// The buffers form a ring: `queued` pictures from `first` on wait to be written (the one being
// written among them), and the buffer after them is the one next() gives. The game's thread
// fills that buffer without the lock: the writing thread never reads it before queue() has
// counted it, under the lock.
struct FrameWriter::Queue {
  std::vector<Picture> pictures;
  std::vector<std::string> files;
  int first = 0;
  int queued = 0;
  bool handed = false;    // next() gave the buffer after the queued ones, not yet queued
  bool stopping = false;  // the thread writes what is queued and ends
  bool finished = false;  // the thread has ended (or never started)
  int written = 0;
  int skipped = 0;
  int failed = 0;
  std::vector<std::string> failures;  // files not yet logged as failed
  std::vector<std::string> reporting;
  std::mutex mutex;
  std::condition_variable wake;
  std::thread thread;
};

FrameWriter::FrameWriter(int queue_length) : m_p_queue(std::make_unique<Queue>()) {
  Queue& q = *m_p_queue;
  const size_t length = static_cast<size_t>(queue_length < 1 ? 1 : queue_length);
  q.pictures.resize(length);
  q.files.resize(length);
  try {
    q.thread = std::thread(&FrameWriter::work, this);
  } catch (const std::system_error& error) {
    LogManager::getInstance().writeLog(
        "FrameWriter: Error! No thread to write frames (%s): every frame is skipped.",
        error.what());
    q.finished = true;
  }
}

FrameWriter::~FrameWriter() {
  finish();
}

FrameWriter::Picture* FrameWriter::next() {
  reportFailures();
  Queue& q = *m_p_queue;
  std::lock_guard<std::mutex> lock(q.mutex);
  const int length = static_cast<int>(q.pictures.size());
  if (q.stopping || q.finished || q.queued == length) {
    q.skipped++;
    q.handed = false;
    return nullptr;
  }
  q.handed = true;
  return &q.pictures[static_cast<size_t>((q.first + q.queued) % length)];
}

bool FrameWriter::queue(const std::string& file) {
  Queue& q = *m_p_queue;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!q.handed) return false;
    q.handed = false;
    const int length = static_cast<int>(q.pictures.size());
    q.files[static_cast<size_t>((q.first + q.queued) % length)] = file;
    q.queued++;
  }
  q.wake.notify_one();
  return true;
}

void FrameWriter::finish() {
  Queue& q = *m_p_queue;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.stopping = true;
    q.handed = false;
  }
  q.wake.notify_one();
  if (q.thread.joinable()) q.thread.join();
  q.finished = true;
  reportFailures();
}

int FrameWriter::getWritten() const {
  std::lock_guard<std::mutex> lock(m_p_queue->mutex);
  return m_p_queue->written;
}

int FrameWriter::getSkipped() const {
  std::lock_guard<std::mutex> lock(m_p_queue->mutex);
  return m_p_queue->skipped;
}

int FrameWriter::getFailed() const {
  std::lock_guard<std::mutex> lock(m_p_queue->mutex);
  return m_p_queue->failed;
}

void FrameWriter::work() {
  Queue& q = *m_p_queue;
  const int length = static_cast<int>(q.pictures.size());
  std::unique_lock<std::mutex> lock(q.mutex);
  while (true) {
    q.wake.wait(lock, [&q] { return q.queued > 0 || q.stopping; });
    if (q.queued == 0) return;
    const size_t at = static_cast<size_t>(q.first);
    lock.unlock();
    // The picture and its name stay put until it is counted out below.
    const Picture& picture = q.pictures[at];
    bool written = false;
    try {
      written = writePngFile(q.files[at], picture.rgba.data(), picture.width, picture.height);
    } catch (const std::exception&) {
      // Out of memory for the encoding: this file fails, the next may not.
    }
    lock.lock();
    if (written) {
      q.written++;
    } else {
      q.failed++;
      q.failures.push_back(q.files[at]);
    }
    q.first = (q.first + 1) % length;
    q.queued--;
  }
}

// The log is written from the game's thread only.
void FrameWriter::reportFailures() {
  Queue& q = *m_p_queue;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.failures.empty()) return;
    q.reporting.swap(q.failures);
  }
  for (const std::string& file : q.reporting)
    LogManager::getInstance().writeLog("FrameWriter: Error! Could not write %s.", file.c_str());
  q.reporting.clear();
}

}  // namespace qx
