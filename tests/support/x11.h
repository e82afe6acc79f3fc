// Talking to the X server directly, for what xdotool cannot do.
#pragma once

namespace qxtest {

// Asks a window to close the way a window manager does (WM_DELETE_WINDOW). False when the
// X display could not be opened.
bool requestWindowClose(unsigned long window_id);

}  // namespace qxtest
