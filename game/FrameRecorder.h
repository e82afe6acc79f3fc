// Saves every Nth frame the window shows as a PNG in one folder, to make an animation of a game
// afterwards (tools/frames_to_gif.sh), or to compare frames between a served game and its
// watchers. A world object; the world owns it.
#pragma once

#include <functional>
#include <string>

#include "engine/world/Object.h"

class FrameRecorder : public qx::Object {
 public:
  // Saves the frames whose number is a multiple of `every` (every frame with 1) as
  // "frame-NNNNNN.png" by frame number; with `pairs`, the frame before each of them as well, so
  // that what changed from one frame to the next can be seen. Frames are numbered by the steps
  // of this game, or by `frame_shown` when given (the number of the frame drawn last, -1 for
  // none; a served game's frame number, which is the same on its watchers). Creates the folder
  // if it is missing.
  FrameRecorder(std::string folder, int every, bool pairs = false,
                std::function<int()> frame_shown = {});
  // Logs how many frames went where.
  ~FrameRecorder() override;
  int eventHandler(const qx::Event* p_e) override;

  int getSaved() const { return m_saved; }

 private:
  std::string m_folder;
  int m_every;
  bool m_pairs;
  std::function<int()> m_frame_shown;
  int m_steps = 0;
  int m_last = -1;  // the number of the frame saved last
  int m_saved = 0;
};
