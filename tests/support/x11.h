// Talking to the X server directly, for what xdotool cannot do.
#pragma once

namespace qxtest {

// Asks a window to close the way a window manager does (WM_DELETE_WINDOW). False when the
// X display could not be opened.
bool requestWindowClose(unsigned long window_id);

// How many pixels of a window's current picture are within `tolerance` of (r, g, b) in every
// channel; -1 when the window cannot be read.
long countWindowPixels(unsigned long window_id, int r, int g, int b, int tolerance);

}  // namespace qxtest
