// The terminal's input decoder: bytes as terminals send them, whole, in pieces and over time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/events/TerminalInput.h"

namespace terminal_input_test {

using namespace std::string_literals;
using qx::TerminalInput;
using qx::TerminalInputDecoder;
namespace K = qx::Keyboard;
using Inputs = std::vector<TerminalInput>;

// Inputs as a failure names them (the test programs are one unity build, so no PrintTo in qx).
std::string describe(const Inputs& inputs) {
  // Inputs are joined in order with no separator. Keys and buttons appear as their enum numbers,
  // and an empty list gives an empty string.
  std::string text;
  for (const TerminalInput& in : inputs) {
    if (in.kind == TerminalInput::KEY) {
      text += "[key " + std::to_string(in.key) + "]";
    } else {
      text += "[mouse action " + std::to_string(in.action) + " button " +
              std::to_string(in.button) + " at " + std::to_string(in.column) + "," +
              std::to_string(in.row) + "]";
    }
  }
  return text;
}

// Sets the key alone. The kind and the mouse fields keep their defaults, so the expected values
// rely on a default TerminalInput being of kind KEY.
TerminalInput key(K::Key k) {
  TerminalInput input;
  input.key = k;
  return input;
}

// Column and row count from 0 here, while the reports in the table count from 1: "\x1b[<1;10;5M"
// is expected as MIDDLE at 9,4.
TerminalInput mouse(qx::EventMouseAction action, qx::Mouse::Button button, int column, int row) {
  TerminalInput input;
  input.kind = TerminalInput::MOUSE;
  input.action = action;
  input.button = button;
  input.column = column;
  input.row = row;
  return input;
}

TerminalInput click(qx::Mouse::Button button, int column, int row) {
  return mouse(qx::CLICKED, button, column, row);
}
// A release has no action of its own: it is UNDEFINED_MOUSE_ACTION together with the button that
// went up. SGR reports name that button; the X10 and rxvt rows, whose release code is 3 for
// whichever button, expect NO_BUTTON instead.
TerminalInput release(qx::Mouse::Button button, int column, int row) {
  return mouse(qx::UNDEFINED_MOUSE_ACTION, button, column, row);
}
// Motion carries no button even while one is held, so the drag "\x1b[<32;5;6M" is expected as
// move(4, 5). Wheel reports are expected in this form as well, as a move to the place they name.
TerminalInput move(int column, int row) {
  return mouse(qx::MOVED, qx::Mouse::UNDEFINED_MOUSE_BUTTON, column, row);
}

const auto LEFT = qx::Mouse::LEFT;
const auto MIDDLE = qx::Mouse::MIDDLE;
const auto RIGHT = qx::Mouse::RIGHT;
const auto NO_BUTTON = qx::Mouse::UNDEFINED_MOUSE_BUTTON;

// The bytes are a std::string because input may hold a NUL. A plain literal would end at its first
// "\0" on conversion, so the row that has one uses the s suffix.
struct Case {
  const char* what;
  std::string bytes;
  Inputs inputs;  // what the bytes give once nothing more has come for the escape wait
};

// Cases whose junk is followed by "q" show that the junk did not eat the key after it.
const std::vector<Case>& cases() {
  // Built on the first call and shared by the tests that loop over it. Modifiers are lost on
  // purpose: "\x1b[1;5A" is a plain UPARROW, and ESC before "a" is just A. In X10 reports each
  // value is the byte less 32, so in "\x1b[M\"*+" the bytes 34, 42 and 43 give button 2, column 10
  // and row 11, expected as RIGHT at 9,10. Some literals are split after "\x1b" because a hex
  // escape takes in the hex digits that follow it: "\x1ba" would be read as one escape.
  static const std::vector<Case> table = {
      // Keys.
      {"letters", "aZq", {key(K::A), key(K::Z), key(K::Q)}},
      {"digits", "0159", {key(K::NUM0), key(K::NUM1), key(K::NUM5), key(K::NUM9)}},
      {"space, enter, tab, backspace",
       " \r\n\t\x7f\b",
       {key(K::SPACE), key(K::RETURN), key(K::RETURN), key(K::TAB), key(K::BACKSPACE),
        key(K::BACKSPACE)}},
      {"punctuation",
       "-+=.,/\\*';[]~",
       {key(K::HYPHEN), key(K::PLUS), key(K::EQUAL), key(K::PERIOD), key(K::COMMA), key(K::SLASH),
        key(K::BACKSLASH), key(K::MULTIPLY), key(K::QUOTE), key(K::SEMICOLON), key(K::LEFTBRACKET),
        key(K::RIGHTBRACKET), key(K::TILDE)}},
      {"characters without a key",
       "!@#`_\x01\x1f\0"s
       "q",
       {key(K::Q)}},
      {"UTF-8 and bytes above 0x7e", "\xc3\xa9\x80\xffq", {key(K::Q)}},

      // Arrows and function keys.
      {"CSI arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {key(K::UPARROW), key(K::DOWNARROW), key(K::RIGHTARROW), key(K::LEFTARROW)}},
      {"SS3 arrows",
       "\x1bOA\x1bOB\x1bOC\x1bOD",
       {key(K::UPARROW), key(K::DOWNARROW), key(K::RIGHTARROW), key(K::LEFTARROW)}},
      {"arrows with modifiers",
       "\x1b[1;5A\x1b[1;2D\x1bO5C",
       {key(K::UPARROW), key(K::LEFTARROW), key(K::RIGHTARROW)}},
      {"SS3 F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {key(K::F1), key(K::F2), key(K::F3), key(K::F4)}},
      {"CSI F1-F4",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[1;2P\x1b[1;5S\x1b[Q",
       {key(K::F1), key(K::F2), key(K::F3), key(K::F4), key(K::F1), key(K::F4), key(K::F2)}},
      {"F5-F12",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {key(K::F5), key(K::F6), key(K::F7), key(K::F8), key(K::F9), key(K::F10), key(K::F11),
        key(K::F12)}},
      {"F5-F12 with modifiers", "\x1b[15;2~\x1b[24;5~", {key(K::F5), key(K::F12)}},
      {"Linux console F1-F5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {key(K::F1), key(K::F2), key(K::F3), key(K::F4), key(K::F5)}},
      {"application keypad",
       "\x1bOM\x1bOk\x1bOm\x1bOp\x1bOy",
       {key(K::RETURN), key(K::PLUS), key(K::MINUS), key(K::NUM0), key(K::NUM9)}},

      // Alt and Escape.
      {"Alt with a key",
       "\x1b"
       "a\x1b"
       "Q\x1b"
       "1\x1b-\x1b\r",
       {key(K::A), key(K::Q), key(K::NUM1), key(K::HYPHEN), key(K::RETURN)}},
      {"lone Escape", "\x1b", {key(K::ESCAPE)}},
      {"Escape twice", "\x1b\x1b", {key(K::ESCAPE), key(K::ESCAPE)}},
      {"Escape, then an arrow", "\x1b\x1b[A", {key(K::ESCAPE), key(K::UPARROW)}},
      {"Alt with [ alone", "\x1b[", {key(K::LEFTBRACKET)}},
      {"Alt with O alone", "\x1bO", {key(K::O)}},

      // SGR mouse reports.
      {"SGR presses",
       "\x1b[<0;1;1M\x1b[<1;10;5M\x1b[<2;80;24M",
       {click(LEFT, 0, 0), click(MIDDLE, 9, 4), click(RIGHT, 79, 23)}},
      {"SGR releases",
       "\x1b[<0;3;4m\x1b[<1;3;4m\x1b[<2;3;4m",
       {release(LEFT, 2, 3), release(MIDDLE, 2, 3), release(RIGHT, 2, 3)}},
      {"SGR drag and plain motion", "\x1b[<32;5;6M\x1b[<35;7;8M", {move(4, 5), move(6, 7)}},
      {"SGR wheel", "\x1b[<64;5;6M\x1b[<65;5;7M", {move(4, 5), move(4, 6)}},
      {"SGR with shift, alt, control",
       "\x1b[<4;2;2M\x1b[<10;2;2M\x1b[<16;2;2m",
       {click(LEFT, 1, 1), click(RIGHT, 1, 1), release(LEFT, 1, 1)}},
      {"SGR at the edge of the range", "\x1b[<0;10000;10000M", {click(LEFT, 9999, 9999)}},
      {"SGR beyond the range or malformed",
       "\x1b[<0;10001;1M\x1b[<0;1;10001M\x1b[<0;0;1M\x1b[<0;1;0M\x1b[<0;1M\x1b[<0;1;1;1M"
       "\x1b[<0;;1M\x1b[<;1;1M\x1b[<0;99999999999999999999;1M\x1b[<999;1;1M\x1b[<0:1;1;1M"
       "\x1b[<0;1;1xq",
       {key(K::Q)}},

      // X10 and rxvt mouse reports.
      {"X10 press", "\x1b[M !!\x1b[M\"*+", {click(LEFT, 0, 0), click(RIGHT, 9, 10)}},
      {"X10 release and motion", "\x1b[M#**\x1b[M@+,", {release(NO_BUTTON, 9, 9), move(10, 11)}},
      {"X10 far corner", "\x1b[M!\xff\xff", {click(MIDDLE, 222, 222)}},
      {"X10 outside the window", "\x1b[M  !\x1b[M! !q", {key(K::Q)}},
      {"X10 cut by a control byte", "\x1b[M !\rq", {key(K::RETURN), key(K::Q)}},
      {"rxvt mouse", "\x1b[32;10;5M\x1b[35;10;5M", {click(LEFT, 9, 4), release(NO_BUTTON, 9, 4)}},

      // Sequences without an input, and sequences cut short.
      {"other keys", "\x1b[2~\x1b[H\x1b[5;5~\x1bOH\x1b[[Zq", {key(K::Q)}},
      {"answers to queries and focus reports",
       "\x1b[?1;2c\x1b[24;80R\x1b[>0;10;1c\x1b[I\x1b[Oq",
       {key(K::Q)}},
      {"bracketed paste marks", "\x1b[200~a\x1b[201~", {key(K::A)}},
      {"intermediates and sub-parameters", "\x1b[ A\x1b[1;5:3A\x1b[1$yq", {key(K::Q)}},
      {"cut by the next sequence",
       "\x1b[1;\x1b[A\x1b[<0;1\x1bOP\x1bO\x1b[B",
       {key(K::UPARROW), key(K::F1), key(K::O), key(K::DOWNARROW)}},
      {"cut by a control byte",
       "\x1b[1\rq\x1b[<0;5;5\tq\x1b[\x08",
       {key(K::RETURN), key(K::Q), key(K::TAB), key(K::Q), key(K::LEFTBRACKET), key(K::BACKSPACE)}},
      {"cut by a byte above 0x7e",
       "\x1b[1\xffq\x1b\xffq\x1b[[\xc3q",
       {key(K::Q), key(K::Q), key(K::Q)}},
      {"cut at the end", "q\x1b[<0;5;5", {key(K::Q)}},
  };
  return table;
}

// All of `bytes` at one moment, then the escape wait.
Inputs decodeWhole(const std::string& bytes) {
  TerminalInputDecoder decoder;
  Inputs out = decoder.feed(bytes, 0);
  // The poll falls exactly one wait after the feed, which already counts as over. Rows such as a
  // lone ESC or "\x1b[" get their last keys only here, so these go after what feed returned.
  Inputs late = decoder.poll(qx::TERMINAL_ESCAPE_MS);
  out.insert(out.end(), late.begin(), late.end());
  // Once the wait has run out nothing may stay held, not even a sequence cut short. This has to be
  // an EXPECT, as gtest's ASSERT macros need a function that returns void.
  EXPECT_FALSE(decoder.isWaiting());
  return out;
}

// The same, in the pieces that start at `cuts`.
Inputs decodeInPieces(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  TerminalInputDecoder decoder;
  Inputs out;
  std::size_t start = 0;
  // Runs one time more than there are cuts, so that the last piece reaches the end of the bytes.
  // With no cuts the single piece is the whole string.
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    std::size_t end = i < cuts.size() ? cuts[i] : bytes.size();
    // Each piece arrives at time 0, so no wait can run out between pieces and the result has to
    // match that of the whole string.
    Inputs some = decoder.feed(bytes.substr(start, end - start), 0);
    out.insert(out.end(), some.begin(), some.end());
    start = end;
  }
  Inputs late = decoder.poll(qx::TERMINAL_ESCAPE_MS);
  out.insert(out.end(), late.begin(), late.end());
  return out;
}

TEST(TerminalInput, DecodesTheTable) {
  for (const Case& c : cases()) {
    Inputs got = decodeWhole(c.bytes);
    EXPECT_EQ(got, c.inputs) << c.what << ": " << describe(got) << " for " << describe(c.inputs);
  }
}

TEST(TerminalInput, ChunkingDoesNotMatter) {
  for (const Case& c : cases()) {
    std::vector<std::size_t> every_byte;
    // Starts at 1, as a cut at 0 would only add an empty first piece. A case of one byte gets no
    // cuts at all.
    for (std::size_t i = 1; i < c.bytes.size(); ++i) every_byte.push_back(i);
    Inputs got = decodeInPieces(c.bytes, every_byte);
    EXPECT_EQ(got, c.inputs) << c.what << ", byte by byte: " << describe(got);
    // Tries each split into two pieces, which leaves longer partial sequences held in the decoder
    // than single bytes show, followed by several bytes at once.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      // The braces make a vector holding the one value cut, not a vector of that many elements.
      got = decodeInPieces(c.bytes, {cut});
      EXPECT_EQ(got, c.inputs) << c.what << ", cut at " << cut << ": " << describe(got);
    }
  }
}

// A call at a moment: bytes fed (or a poll when `poll` is set), and what it gives.
struct Step {
  std::int64_t at_ms;
  bool poll;
  std::string bytes;
  Inputs inputs;
  bool waiting;  // after the call
};

TEST(TerminalInput, EscapeWaitsForTheRestOfASequence) {
  const int WAIT = qx::TERMINAL_ESCAPE_MS;
  struct Timed {
    const char* what;
    std::vector<Step> steps;
  };
  // The wait is counted from the last byte, not the first. In the arrow case "[" comes at 1000 +
  // WAIT - 10, so a poll at 1000 + 2 * WAIT - 11 is one millisecond early and "A" still completes
  // UPARROW. A poll at 999, before the byte's own time, must not end the wait either. Where no
  // poll came in time, feed itself has to settle the expired ESC first, so "[A" then reads as two
  // separate keys after Escape.
  const Timed cases[] = {
      {"a lone ESC is Escape once the wait is over",
       {{1000, false, "\x1b", {}, true},
        {999, true, "", {}, true},
        {1000 + WAIT - 1, true, "", {}, true},
        {1000 + WAIT, true, "", {key(K::ESCAPE)}, false},
        {5000, true, "", {}, false}}},
      {"the rest of an arrow within the wait of its last byte",
       {{1000, false, "\x1b", {}, true},
        {1000 + WAIT - 10, false, "[", {}, true},
        {1000 + WAIT - 10, true, "", {}, true},
        {1000 + 2 * WAIT - 11, true, "", {}, true},
        {1000 + 2 * WAIT - 11, false, "A", {key(K::UPARROW)}, false},
        {9000, true, "", {}, false}}},
      {"a mouse report in pieces with pauses",
       {{0, false, "\x1b[<0;1", {}, true},
        {WAIT - 1, false, "2;7", {}, true},
        {2 * WAIT - 2, false, "M", {click(LEFT, 11, 6)}, false}}},
      {"the rest after the wait is read as keys, polled or not",
       {{1000, false, "\x1b", {}, true},
        {1000 + WAIT, false, "[A", {key(K::ESCAPE), key(K::LEFTBRACKET), key(K::A)}, false}}},
      {"ESC ESC: Escape at once, the second waits",
       {{0, false, "\x1b\x1b", {key(K::ESCAPE)}, true}, {WAIT, true, "", {key(K::ESCAPE)}, false}}},
      {"a cut report is dropped after the wait, and the next key reads",
       {{0, false, "\x1b[<0;5", {}, true},
        {WAIT, true, "", {}, false},
        {WAIT + 1, false, "q", {key(K::Q)}, false}}},
  };
  for (const Timed& c : cases) {
    // One decoder serves all steps of a case, since what is held between calls is the thing
    // tested, and a new one starts the next case.
    TerminalInputDecoder decoder;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      Inputs got = step.poll ? decoder.poll(step.at_ms) : decoder.feed(step.bytes, step.at_ms);
      EXPECT_EQ(got, step.inputs) << c.what << ", step " << i << ": " << describe(got);
      EXPECT_EQ(decoder.isWaiting(), step.waiting) << c.what << ", step " << i;
    }
  }
}

TEST(TerminalInput, EndlessSequenceIsDroppedAndTheNextKeyReads) {
  // Whole and byte by byte: nothing is held for long, and the key after it still comes.
  const std::string endless = "\x1b[" + std::string(10000, '!') + "q";
  // The '!' bytes left over after the drop are read as ordinary characters. They have no key, so Q
  // is the only input expected.
  EXPECT_EQ(decodeWhole(endless), Inputs{key(K::Q)});
  TerminalInputDecoder decoder;
  Inputs out;
  std::size_t longest_wait = 0, waited = 0;
  for (char byte : endless) {
    Inputs some = decoder.feed(std::string(1, byte), 0);
    out.insert(out.end(), some.begin(), some.end());
    // Counts feeds in a row that leave the decoder waiting, and starts again from 0 as soon as one
    // does not.
    waited = decoder.isWaiting() ? waited + 1 : 0;
    longest_wait = std::max(longest_wait, waited);
  }
  EXPECT_EQ(out, Inputs{key(K::Q)});
  EXPECT_FALSE(decoder.isWaiting());
  // Bytes 1 to 63 are each held; the 64th still does not finish the sequence, so it is dropped and
  // the waiting ends. The later '!' bytes start no new wait.
  EXPECT_EQ(longest_wait, 63u);

  // The limit is 64 bytes: a report of 64 still reads; at 65 it is dropped and the byte after
  // its 64th is read afresh.
  auto padded = [](std::size_t size) {
    // Head and tail take 5 and 4 bytes, so size must be at least 9 or the count of zeros wraps
    // round. At 64 there are 55 zeros before the 5, and the column still reads as 5, expected as
    // 4.
    std::string head = "\x1b[<0;";
    std::string tail = "5;7M";
    return head + std::string(size - head.size() - tail.size(), '0') + tail;
  };
  EXPECT_EQ(decodeWhole(padded(64)), Inputs{click(LEFT, 4, 6)});
  // With 65 bytes the first 64 end at the "7", without the final M. They are dropped, and M is
  // then read as a plain key.
  EXPECT_EQ(decodeWhole(padded(65)), Inputs{key(K::M)});
}

}  // namespace terminal_input_test

namespace terminal_input_test {

// A terminal whose terminfo entry gives keys strings of its own: they are read as those keys,
// whole or a byte at a time, before the usual forms; the usual forms still read as ever.
TEST(TerminalInput, TheTerminalsOwnKeyStringsAreReadAsTheirKeys) {
  // Gives a new decoder with the same strings on each call, so the whole and the bytewise runs
  // share no state.
  auto decoderWith = [] {
    TerminalInputDecoder decoder;
    decoder.addSequence("\x1b[99z", K::UPARROW);  // no usual form at all
    decoder.addSequence("\x1b[[Q", K::F12);       // in the Linux console's form, past its F5
    decoder.addSequence("q", K::A);               // not a sequence: refused
    return decoder;
  };
  const std::string bytes = "\x1b[99z\x1b[[Q\x1b[Aq";
  // The last input shows the refusal: "q" still reads as Q, although it was offered as a string
  // for A.
  const Inputs want = {key(K::UPARROW), key(K::F12), key(K::UPARROW), key(K::Q)};
  TerminalInputDecoder whole = decoderWith();
  EXPECT_EQ(whole.feed(bytes, 0), want) << describe(whole.feed("", 0));
  // No poll follows the feeds: each string has to be recognised at its last byte, without the
  // escape wait.
  TerminalInputDecoder bytewise = decoderWith();
  Inputs got;
  for (char c : bytes) {
    const Inputs some = bytewise.feed(std::string(1, c), 0);
    got.insert(got.end(), some.begin(), some.end());
  }
  EXPECT_EQ(got, want) << describe(got);
  // Without them, neither means anything and both are dropped.
  TerminalInputDecoder plain;
  // The parentheses round the list are needed because the preprocessor would take the comma
  // between its braces as the start of another macro argument.
  EXPECT_EQ(plain.feed(bytes, 0), (Inputs{key(K::UPARROW), key(K::Q)}))
      << describe(plain.feed("", 0));
}

}  // namespace terminal_input_test
