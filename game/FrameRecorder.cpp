#include "game/FrameRecorder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/LogManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/Event.h"

FrameRecorder::FrameRecorder(std::string folder, int every)
    : m_folder(std::move(folder)), m_every(every < 1 ? 1 : every), m_steps(0), m_saved(0) {
  setType("FrameRecorder");
  setSolidness(qx::SPECTRAL);
  setVisible(false);
  std::error_code error;
  std::filesystem::create_directories(m_folder, error);
  if (error)
    qx::LogManager::getInstance().writeLog("FrameRecorder: cannot create %s: %s", m_folder.c_str(),
                                           error.message().c_str());
  registerInterest(qx::STEP_EVENT);
}

FrameRecorder::~FrameRecorder() {
  qx::LogManager::getInstance().writeLog("FrameRecorder: saved %d frames in %s", m_saved,
                                         m_folder.c_str());
}

int FrameRecorder::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() != qx::STEP_EVENT) return 0;
  // The first step comes before anything was drawn.
  if (m_steps++ % m_every != 0 || m_steps == 1) return 1;
  char name[32];
  std::snprintf(name, sizeof(name), "/frame-%05d.png", m_saved);
  // At a step the window holds the frame drawn last, not yet shown: what the player sees next.
  if (qx::DisplayManager::getInstance().saveFrame(m_folder + name) == 0) m_saved++;
  return 1;
}
