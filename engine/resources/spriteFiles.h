// The pieces both sprite file readers share: a line reader that counts the lines of the file
// being loaded, the log of a header's sizes, and the section, key and frame readers of the
// tagged format.
#pragma once

#include <deque>
#include <istream>
#include <string>

#include "engine/resources/Frame.h"

namespace qx {

// Lines read so far from the sprite file being loaded; messages quote it as a line number.
int getSpriteLineNumber();
void setSpriteLineNumber(int line);

// The next line without its line end (a final carriage return is dropped too), counted when
// `count` is set. Empty at the end of the file, logging an error when the stream was already
// no longer good.
std::string getLine(std::istream& stream, bool count);

// Logs at level 5 the sizes a sprite file's header declares, one line each.
void logSpriteSizes(int frames, int width, int height, int slowdown);

// A section's lines. Frames are taken from the front and key lines from anywhere, each in time
// proportional to what is taken, so reading a section is linear in its size.
using SectionLines = std::deque<std::string>;

// The lines between "<name>" and "</name>"; empty on any error.
SectionLines readData(std::istream& file, std::string name);

// The value of the (last) line starting with `key`, and every such line removed from the list:
// -1 / empty when there is none. One pass over the list.
int matchLineInt(SectionLines& lines, const char* key);
std::string matchLineStr(SectionLines& lines, const char* key);

// Takes the next frame (height rows and an "end" line) from the front of a body; `first` is
// the file line number of its first row. The empty frame on error. Only rows the body holds
// are looked at, whatever the height.
Frame readFrame(SectionLines& lines, int width, int height, int first);

}  // namespace qx
