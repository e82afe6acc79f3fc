// The terminal's input decoder fed any bytes, in any pieces, at any moments. Whatever comes:
// every input it gives is one it can mean (a key it decodes, a mouse report with its fields in
// range); when no time passes, the pieces do not change what is decoded; how often the caller
// polls never changes it either; what it holds is bounded (64 more bytes always get through),
// a control byte always gets through at once, and once the wait is over it holds nothing.
//
// The input's bytes are the stream. Read from the end backwards they also choose the pieces
// and the pauses, so that what the fuzzer changes steers both.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/events/TerminalInput.h"

namespace {

using qx::TerminalInput;
using qx::TerminalInputDecoder;
using Inputs = std::vector<TerminalInput>;
namespace K = qx::Keyboard;

// The header's bounds: mouse cells below this, sequences given up at this many bytes.
const int MAX_CELL = 10000;
const std::size_t MAX_SEQUENCE = 64;
const std::int64_t WAIT = qx::TERMINAL_ESCAPE_MS;

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "terminal_input_fuzz: %s\n", what);
  std::abort();
}

// Keys a terminal can give: none of the keys it cannot tell (Pause, Control, Shift, the
// reserved codes).
bool decodableKey(K::Key key) {
  switch (key) {
    case K::PAUSE:
    case K::LEFTCONTROL:
    case K::RIGHTCONTROL:
    case K::LEFTSHIFT:
    case K::RIGHTSHIFT:
    case K::RESERVED_73:
    case K::RESERVED_76:
      return false;
    default:
      return key >= K::SPACE && key <= K::HYPHEN;
  }
}

void requireInRange(const Inputs& inputs) {
  for (const TerminalInput& in : inputs) {
    if (in.kind == TerminalInput::KEY) {
      require(decodableKey(in.key), "a key the decoder cannot give");
      require(in.action == qx::UNDEFINED_MOUSE_ACTION &&
                  in.button == qx::Mouse::UNDEFINED_MOUSE_BUTTON && in.column == 0 && in.row == 0,
              "a key with mouse fields");
      continue;
    }
    require(in.kind == TerminalInput::MOUSE, "an input of no kind");
    require(in.key == K::UNDEFINED_KEY, "a mouse report with a key");
    require(in.action == qx::CLICKED || in.action == qx::MOVED ||
                in.action == qx::UNDEFINED_MOUSE_ACTION,
            "a mouse action out of range");
    require(in.button >= qx::Mouse::UNDEFINED_MOUSE_BUTTON && in.button <= qx::Mouse::MIDDLE,
            "a mouse button out of range");
    require(in.action != qx::CLICKED || in.button != qx::Mouse::UNDEFINED_MOUSE_BUTTON,
            "a click of no button");
    require(in.action != qx::MOVED || in.button == qx::Mouse::UNDEFINED_MOUSE_BUTTON,
            "a move naming a button");
    require(in.column >= 0 && in.column < MAX_CELL && in.row >= 0 && in.row < MAX_CELL,
            "a mouse cell out of range");
  }
}

void append(Inputs& all, const Inputs& some) {
  all.insert(all.end(), some.begin(), some.end());
}

// What a decoder holds, seen from outside: 64 more bytes of a parameter digit end any sequence
// and come through as keys, and a control byte ends any sequence at once and comes through.
void requireBounded(const TerminalInputDecoder& decoder, std::int64_t now) {
  TerminalInputDecoder flooded = decoder;
  Inputs out = flooded.feed(std::string(MAX_SEQUENCE, '1'), now);
  requireInRange(out);
  require(!out.empty() && out.back().key == K::NUM1, "64 bytes more did not get through");
  require(!flooded.isWaiting(), "still waiting after 64 plain bytes");
  TerminalInputDecoder interrupted = decoder;
  out = interrupted.feed("\r", now);
  require(!out.empty() && out.back().key == K::RETURN, "a control byte was eaten");
  require(!interrupted.isWaiting(), "still waiting after a control byte");
}

// Plan bytes: the input read from its end backwards, round and round.
class Plan {
 public:
  Plan(const std::uint8_t* p_data, std::size_t size) : m_p_data(p_data), m_size(size) {}
  unsigned next() { return m_p_data[m_size - 1 - (m_at++ % m_size)]; }

 private:
  const std::uint8_t* m_p_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// Pauses around the wait's edge, and longer ones.
const std::int64_t PAUSES[] = {0, 0, 0, 1, WAIT / 2, WAIT - 1, WAIT, WAIT + 1, 3 * WAIT, 1000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Plan plan(data, size);
  // Any clock: from 0, from below it, or a wall clock's milliseconds.
  const std::int64_t STARTS[] = {0, -5'000'000, 1'800'000'000'000};
  const std::int64_t start = STARTS[plan.next() % 3];

  // The pieces: whole, byte by byte, and as planned.
  std::vector<std::size_t> lengths;
  for (std::size_t done = 0; done < size;) {
    std::size_t length = std::min<std::size_t>(1 + plan.next() % 24, size - done);
    lengths.push_back(length);
    done += length;
  }

  // No time passing: the pieces do not matter, and the escape wait ends what waits.
  TerminalInputDecoder whole;
  Inputs expected = whole.feed(bytes, start);
  requireInRange(expected);
  require(expected.size() <= size, "more inputs than bytes");
  TerminalInputDecoder bytewise, pieces;
  Inputs got_bytewise, got_pieces;
  for (char byte : bytes) append(got_bytewise, bytewise.feed(std::string(1, byte), start));
  std::size_t at = 0;
  for (std::size_t length : lengths) {
    append(got_pieces, pieces.feed(bytes.substr(at, length), start));
    at += length;
  }
  require(got_bytewise == expected, "fed byte by byte, other inputs");
  require(got_pieces == expected, "fed in pieces, other inputs");
  require(bytewise.isWaiting() == whole.isWaiting() && pieces.isWaiting() == whole.isWaiting(),
          "fed in pieces, waiting otherwise");
  requireBounded(whole, start);
  Inputs late = whole.poll(start + WAIT);
  requireInRange(late);
  require(!whole.isWaiting(), "still waiting after the escape wait");
  require(late == bytewise.poll(start + WAIT), "fed byte by byte, otherwise at the wait's end");

  // Time passing: the same pieces with pauses, one decoder polled between them and one not.
  TerminalInputDecoder fed, polled;
  Inputs got_fed, got_polled;
  std::int64_t now = start;
  at = 0;
  for (std::size_t length : lengths) {
    unsigned choice = plan.next();
    std::int64_t pause = PAUSES[choice % 10];
    if (choice & 0x80) append(got_polled, polled.poll(now + pause / 2));
    now += pause;
    if (choice & 0x40) append(got_polled, polled.poll(now));
    std::string piece = bytes.substr(at, length);
    at += length;
    Inputs some = fed.feed(piece, now);
    requireInRange(some);
    append(got_fed, some);
    append(got_polled, polled.feed(piece, now));
    if ((choice & 0x30) == 0) requireBounded(fed, now);
  }
  require(got_fed.size() <= size, "more inputs than bytes, over time");
  requireBounded(fed, now);
  append(got_fed, fed.poll(now + WAIT));
  append(got_polled, polled.poll(now + WAIT));
  require(!fed.isWaiting() && !polled.isWaiting(), "still waiting after the escape wait");
  require(got_polled == got_fed, "polling between pieces changed the inputs");
  return 0;
}
