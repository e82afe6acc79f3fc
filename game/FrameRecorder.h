// Saves every Nth frame the window shows as a numbered PNG in one folder, to make an animation
// of a game afterwards (tools/frames_to_gif.sh). A world object; the world owns it.
#pragma once

#include <string>

#include "engine/world/Object.h"

class FrameRecorder : public qx::Object {
 public:
  // Creates the folder if it is missing. Every frame is saved with `every` 1.
  FrameRecorder(std::string folder, int every);
  // Logs how many frames went where.
  ~FrameRecorder() override;
  int eventHandler(const qx::Event* p_e) override;

  int getSaved() const { return m_saved; }

 private:
  std::string m_folder;
  int m_every;
  int m_steps;
  int m_saved;
};
