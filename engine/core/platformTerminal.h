// The text terminal a game may play in, as the operating system gives it: standard input and
// output, their modes, their size and its changes, and terminfo's word on colours. The
// terminal's own bytes (what to write, what was typed) are the display's and the input's
// business; this only moves them.
#pragma once

#include <string>

namespace qx {

// Whether standard input and standard output are both a terminal.
bool terminalAvailable();

// Takes the terminal for a game: input unbuffered and unechoed (Ctrl-C still interrupts), and
// `take_over` written. From then on `give_back` is written and the terminal's modes restored
// when releaseTerminal() is called, when the program exits, and when a crash or a termination
// signal that nothing else catches ends it, so that the shell is never left broken. False
// (nothing changed) when there is no terminal.
// While it is taken, what the program writes to standard error goes to the end of the file
// `errors_to` (when given and it opens) instead of over the picture; it goes to the terminal
// again once the terminal is given back, a crash's report included.
bool takeTerminal(const std::string& take_over, const std::string& give_back,
                  const std::string& errors_to = "");
// Gives the terminal back now; nothing when it was not taken.
void releaseTerminal();
bool terminalTaken();

// The terminal's size in cells; false when it cannot be told.
bool terminalSize(int* p_columns, int* p_rows);
// Whether the terminal was resized since the last call.
bool terminalResized();

// What was typed and not read yet, without waiting; "" for nothing.
std::string readTerminal();
// Writes all of `bytes` (a frame's in one write where the system takes it); false when the
// terminal is gone.
bool writeTerminal(const std::string& bytes);

// How many colours terminfo says the terminal ($TERM) shows; 0 when it does not know the
// terminal.
int terminalColours();
// A string capability of the terminal's terminfo entry by its name ("smcup", "kcuu1"); "" when
// the entry lacks it or the terminal is not known. Padding and parameters are left as they are.
std::string terminalString(const char* p_name);

}  // namespace qx
