#include "game/FrameRecorder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/LogManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/Event.h"
#include "game/typeNames.h"

FrameRecorder::FrameRecorder(std::string folder, int every, bool pairs,
                             std::function<int()> frame_shown, bool cells)
    : m_folder(std::move(folder)),
      m_every(every < 1 ? 1 : every),
      m_pairs(pairs),
      m_frame_shown(std::move(frame_shown)),
      m_cells(cells || qx::DisplayManager::getInstance().isTerminal()) {
  setType(FRAME_RECORDER_TYPE);
  // Not a part of the game: the game's objects get the same ids whether it is recorded or not.
  goWithoutId();
  setSolidness(qx::SPECTRAL);
  setVisible(false);
  std::error_code error;
  std::filesystem::create_directories(m_folder, error);
  if (error)
    qx::LogManager::getInstance().writeLog("FrameRecorder: cannot create %s: %s", m_folder.c_str(),
                                           error.message().c_str());
  registerInterest(qx::STEP_EVENT);
  if (m_cells) qx::DisplayManager::getInstance().keepCells();
}

FrameRecorder::~FrameRecorder() {
  m_writer.finish();
  const int failed = m_writer.getFailed();
  qx::LogManager::getInstance().writeLog(
      "FrameRecorder: saved %d frames in %s, skipped %d while the writer was behind%s", getSaved(),
      m_folder.c_str(), m_writer.getSkipped(),
      failed > 0 ? (", " + std::to_string(failed) + " could not be written").c_str() : "");
}

int FrameRecorder::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() != qx::STEP_EVENT) return 0;
  // At a step the window holds the frame drawn last, not yet shown: what the player sees next.
  // The first step comes before anything was drawn.
  const int frame = m_frame_shown ? m_frame_shown() : m_steps - 1;
  m_steps++;
  // A frame shown twice (a watcher that has had nothing new) is saved once.
  if (frame < 0 || frame == m_last) return 1;
  if (frame % m_every != 0 && !(m_pairs && (frame + 1) % m_every == 0)) return 1;
  if (m_cells) {
    if (saveCells(frame)) m_cells_saved++;
    m_last = frame;
    return 1;
  }
  qx::FrameWriter::Picture* p_picture = m_writer.next();
  if (!p_picture) {  // skipped, and counted once
    m_last = frame;
    return 1;
  }
  if (qx::DisplayManager::getInstance().grabFrame(p_picture->rgba, p_picture->width,
                                                  p_picture->height) != 0)
    return 1;
  char name[32];
  std::snprintf(name, sizeof(name), "/frame-%06d.png", frame);
  m_path.assign(m_folder).append(name);
  m_writer.queue(m_path);
  m_last = frame;
  return 1;
}

bool FrameRecorder::saveCells(int frame) {
  char name[32];
  std::snprintf(name, sizeof(name), "/frame-%06d.cells", frame);
  const std::string path = m_folder + name;
  std::FILE* p_file = std::fopen(path.c_str(), "w");
  if (!p_file) return false;
  const std::string text = qx::DisplayManager::getInstance().getCells().text();
  const bool written = std::fwrite(text.data(), 1, text.size(), p_file) == text.size();
  return std::fclose(p_file) == 0 && written;
}
