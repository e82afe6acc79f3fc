// What a terminal is sent to show a cell picture: the bytes that change what it shows now into
// the next picture, in as few bytes as the terminal allows: only the cells that changed, the
// cursor moved only where the next change is not where the last one left it, colours set only
// when they change. Pure: the bytes are returned, never written (the platform layer writes
// them, once a frame).
#pragma once

#include <cstdint>
#include <string>

#include "engine/display/CellPicture.h"

namespace qx {

// How many colours the terminal shows.
enum class ColourDepth { BASIC_8, PALETTE_256, TRUE_COLOUR };

// From the terminal's word: COLORTERM "truecolor" or "24bit" gives true colour; else terminfo's
// colour count (`colours`: 256 or more gives the palette); else the 8 basic colours.
ColourDepth colourDepthFor(const char* p_colorterm, int colours);

class TerminalScreen {
 public:
  explicit TerminalScreen(ColourDepth depth = ColourDepth::TRUE_COLOUR);

  // The picture is shown with its top-left cell at this column and row of the terminal (0 from
  // the top-left), so that a larger terminal shows it centred. Changing it forgets what is shown.
  void setOrigin(int column, int row);

  // The bytes that make the terminal show `picture`: the whole picture (attributes reset and a
  // clear first) the first time, after forget() and when the picture's size changes; afterwards
  // the cells that look different from the picture shown last (a blank's foreground shows
  // nowhere, and at 256 or 8 colours two colours coded alike are alike). Nothing ("") when
  // nothing changed. An update assumes nothing of where the one before left the cursor and the
  // colours: its first cell moves the cursor and sets both. It leaves the colours as they are
  // and never leaves the cursor waiting to wrap in the last column (where the next character
  // would scroll the screen at the bottom right). Characters outside printable ASCII go as '?'.
  std::string update(const CellPicture& picture);
  // What the terminal shows is no longer known (it was resized, or something else wrote to it):
  // the next update draws everything.
  void forget();

  // Bytes to take the terminal over and to give it back: the alternate screen, the cursor
  // hidden, the mouse reported on every move with SGR coordinates (1003 and 1006), and back.
  // The alternate screen and the cursor's hiding and showing are xterm's unless the terminal's
  // own (terminfo's smcup, civis, cnorm, rmcup) are given.
  static std::string takeOver(const std::string& alternate_screen = "\x1b[?1049h",
                              const std::string& hide_cursor = "\x1b[?25l");
  static std::string giveBack(const std::string& show_cursor = "\x1b[?25h",
                              const std::string& normal_screen = "\x1b[?1049l");
  // A notice alone in the middle of a cleared screen (a terminal too small for the picture), cut
  // short of the last column. It leaves the screen unknown to every TerminalScreen: forget().
  static std::string notice(const std::string& text, int columns, int rows);

  ColourDepth getDepth() const { return m_depth; }

 private:
  ColourDepth m_depth;
  int m_origin_column = 0;
  int m_origin_row = 0;
  bool m_known = false;
  CellPicture m_shown;
};

}  // namespace qx
