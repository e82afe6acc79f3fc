// Saves every Nth frame the window shows as a PNG in one folder, to make an animation of a game
// afterwards (tools/frames_to_gif.sh), or to compare frames between a served game and its
// watchers. A world object; the world owns it. The game's thread only copies a frame; a thread
// of the recorder's own writes it (a qx::FrameWriter). A frame that comes while the writer is
// still behind with the earlier ones is skipped rather than waited for, and counted.
#pragma once

#include <functional>
#include <string>

#include "engine/display/FrameWriter.h"
#include "engine/world/Object.h"

class FrameRecorder : public qx::Object {
 public:
  // Saves the frames whose number is a multiple of `every` (every frame with 1) as
  // "frame-NNNNNN.png" by frame number; with `pairs`, the frame before each of them as well, so
  // that what changed from one frame to the next can be seen. Frames are numbered by the steps
  // of this game, or by `frame_shown` when given (the number of the frame drawn last, -1 for
  // none; a served game's frame number, which is the same on its watchers). Creates the folder
  // if it is missing.
  // With `cells`, and always in a terminal, the frames are saved as their cells
  // ("frame-NNNNNN.cells", qx::CellPicture::text()) instead of pictures.
  FrameRecorder(std::string folder, int every, bool pairs = false,
                std::function<int()> frame_shown = {}, bool cells = false);
  // Writes the frames still queued, then logs in one line how many frames went where and how
  // many were skipped.
  ~FrameRecorder() override;
  int eventHandler(const qx::Event* p_e) override;

  // Frames written so far, and frames skipped because the writer was behind.
  int getSaved() const { return m_writer.getWritten() + m_cells_saved; }
  int getSkipped() const { return m_writer.getSkipped(); }

 private:
  std::string m_folder;
  int m_every;
  bool m_pairs;
  std::function<int()> m_frame_shown;
  bool m_cells;
  int m_cells_saved = 0;
  // Writes the frame's cells; false when the file cannot be written.
  bool saveCells(int frame);
  int m_steps = 0;
  int m_last = -1;     // the number of the frame saved last
  std::string m_path;  // the file of the frame being saved, kept for the next
  qx::FrameWriter m_writer;
};
