// Turns the bytes a terminal sends into keys and mouse reports: printable characters, Enter,
// Tab, Backspace, the arrows and F1 to F12 (CSI and SS3 sequences as xterm, tmux and the
// Linux console send them), Escape (a lone ESC, told from the start of a sequence by a short
// timeout), and SGR mouse reports (ESC [ < b ; x ; y M or m; the older X10 and rxvt forms too).
// Pure: it is given bytes and the time, and never reads anything itself. Bytes it does not
// understand are dropped, never stuck on: the next report is read as if they had not come.
//
// - ESC followed by a byte that starts no sequence is Alt with that byte, and gives the byte's
//   key (ESC a is A); ESC ESC is Escape at once, and the second ESC waits as the first did.
// - A sequence waits TERMINAL_ESCAPE_MS after its last byte for the rest. Then ESC alone is
//   Escape, ESC [ and ESC O alone are Alt with [ and O, and a longer part is dropped. A byte
//   that cannot continue a sequence (ESC or another control byte; outside the X10 mouse
//   report, a byte above 0x7E) ends it the same way, at once, and is then read afresh. feed()
//   applies the wait itself, so what is decoded never depends on how often poll() is called.
// - A sequence that has not ended after 64 bytes is dropped; decoding goes on at the next byte.
//   The decoder never holds more than that.
// - Complete sequences it has no input for (Home, Insert, answers to queries, focus reports)
//   are dropped whole. The 8-bit C1 introducers and the UTF-8 mouse form are not read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"

namespace qx {

// How long a lone ESC waits for the rest of a sequence before it is the Escape key.
const int TERMINAL_ESCAPE_MS = 50;

struct TerminalInput {
  enum Kind : std::uint8_t { KEY, MOUSE };
  Kind kind = KEY;
  Keyboard::Key key = Keyboard::UNDEFINED_KEY;  // KEY: the key pressed (terminals tell no release)
  // MOUSE: CLICKED for a press, MOVED for a move (any buttons held) and for the wheel and the
  // extra buttons (they still tell where the pointer is), and for a release
  // UNDEFINED_MOUSE_ACTION; the button pressed or released (UNDEFINED_MOUSE_BUTTON for a move,
  // the wheel, other buttons, and the X10 form's releases, which name no button); the cell,
  // counted from 0 at the top-left of the terminal, each below 10000 (reports beyond are
  // dropped). Modifiers are not told.
  EventMouseAction action = UNDEFINED_MOUSE_ACTION;
  Mouse::Button button = Mouse::UNDEFINED_MOUSE_BUTTON;
  int column = 0;
  int row = 0;
  bool operator==(const TerminalInput& other) const = default;
};

class TerminalInputDecoder {
 public:
  // The bytes read at `now_ms` (any clock in milliseconds); what they complete, in order.
  std::vector<TerminalInput> feed(const std::string& bytes, std::int64_t now_ms);
  // What the time alone completes: a lone ESC older than TERMINAL_ESCAPE_MS is Escape, and
  // other unfinished sequences end as above.
  std::vector<TerminalInput> poll(std::int64_t now_ms);
  // Whether bytes wait for the rest of a sequence.
  bool isWaiting() const { return !m_pending.empty(); }

  // A key the terminal sends as these bytes (its terminfo entry's key strings: kcuu1, kf1, …),
  // known before the forms above; only sequences that start with ESC, and at most 16 bytes.
  void addSequence(const std::string& bytes, Keyboard::Key key);

 private:
  std::string m_pending;
  std::int64_t m_pending_since = 0;
  std::vector<std::pair<std::string, Keyboard::Key>> m_sequences;
};

}  // namespace qx
