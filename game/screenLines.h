// Lines of text written into a screen picture's blank rows (the level's time on the level-clear
// screen, the best game on the start screen). A screen keeps its lines in its view string, so
// that a watcher's copy of it, which has only its record, writes the same lines.
#pragma once

#include <string>
#include <vector>

#include "engine/world/Object.h"

// "  NEW BEST" ending a line is written in yellow, the rest in white.
inline const char* const NEW_BEST = "  NEW BEST";

struct ScreenLine {
  int row;  // counted from the picture's bottom edge, which is row 0
  std::string text;
};

// The lines as a view string: "ROW:TEXT" each, a new line between them; empty lines left out.
std::string screenLinesText(const std::vector<ScreenLine>& lines);

// Writes the lines of `text` (as screenLinesText() makes it) centred on the screen's picture;
// the sum of the display's answers (0 when all were written).
int drawScreenLines(const qx::Object& screen, const std::string& text);
