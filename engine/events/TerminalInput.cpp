#include "engine/events/TerminalInput.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace qx {

namespace {
// Named as well: in a unity build other files' helpers share this file's unnamed namespace.
namespace terminal_bytes {

using Inputs = std::vector<TerminalInput>;

const char ESC = '\x1b';
// A sequence of this many bytes without its end is given up: no terminal sends one this long,
// and what the decoder holds stays this small whatever it is sent.
const std::size_t MAX_SEQUENCE = 64;
// Mouse columns and rows above this (1-based) are taken for damage and dropped.
const int MAX_CELL = 10000;
// Numbers in a sequence stop growing here, well above any value that is used.
const int MAX_NUMBER = 99999;
// A sequence with more numbers than this is nothing the decoder reads.
const int MAX_FIELDS = 16;

// The key each byte below 0x80 stands for on its own (and after ESC, as Alt with it).
constexpr std::array<Keyboard::Key, 128> byteKeys() {
  std::array<Keyboard::Key, 128> keys{};
  for (Keyboard::Key& key : keys) key = Keyboard::UNDEFINED_KEY;
  for (int i = 0; i < 26; ++i) {
    keys['a' + i] = keys['A' + i] = static_cast<Keyboard::Key>(Keyboard::A + i);
  }
  keys['0'] = Keyboard::NUM0;
  for (int i = 0; i < 9; ++i) keys['1' + i] = static_cast<Keyboard::Key>(Keyboard::NUM1 + i);
  const std::pair<char, Keyboard::Key> others[] = {
      {' ', Keyboard::SPACE},      {'\r', Keyboard::RETURN},      {'\n', Keyboard::RETURN},
      {'\t', Keyboard::TAB},       {'\x7f', Keyboard::BACKSPACE}, {'\b', Keyboard::BACKSPACE},
      {'-', Keyboard::HYPHEN},     {'+', Keyboard::PLUS},         {'=', Keyboard::EQUAL},
      {'.', Keyboard::PERIOD},     {',', Keyboard::COMMA},        {'/', Keyboard::SLASH},
      {'\\', Keyboard::BACKSLASH}, {'*', Keyboard::MULTIPLY},     {'\'', Keyboard::QUOTE},
      {';', Keyboard::SEMICOLON},  {'[', Keyboard::LEFTBRACKET},  {']', Keyboard::RIGHTBRACKET},
      {'~', Keyboard::TILDE},
  };
  for (const auto& [byte, key] : others) keys[static_cast<unsigned char>(byte)] = key;
  return keys;
}
constexpr std::array<Keyboard::Key, 128> BYTE_KEYS = byteKeys();

// The application keypad's SS3 finals (ESC O M is its Enter), and those of the arrows and F1-F4.
struct FinalKey {
  char final;
  Keyboard::Key key;
};
const FinalKey SS3_KEYS[] = {
    {'A', Keyboard::UPARROW},   {'B', Keyboard::DOWNARROW}, {'C', Keyboard::RIGHTARROW},
    {'D', Keyboard::LEFTARROW}, {'P', Keyboard::F1},        {'Q', Keyboard::F2},
    {'R', Keyboard::F3},        {'S', Keyboard::F4},        {'M', Keyboard::RETURN},
    {'j', Keyboard::MULTIPLY},  {'k', Keyboard::PLUS},      {'m', Keyboard::MINUS},
    {'n', Keyboard::PERIOD},    {'o', Keyboard::SLASH},     {'X', Keyboard::EQUAL},
    {'p', Keyboard::NUM0},      {'q', Keyboard::NUM1},      {'r', Keyboard::NUM2},
    {'s', Keyboard::NUM3},      {'t', Keyboard::NUM4},      {'u', Keyboard::NUM5},
    {'v', Keyboard::NUM6},      {'w', Keyboard::NUM7},      {'x', Keyboard::NUM8},
    {'y', Keyboard::NUM9},
};

// CSI n ~: the function keys' numbers (16 and 22 were never used).
struct NumberKey {
  int number;
  Keyboard::Key key;
};
const NumberKey TILDE_KEYS[] = {
    {11, Keyboard::F1}, {12, Keyboard::F2},  {13, Keyboard::F3},  {14, Keyboard::F4},
    {15, Keyboard::F5}, {17, Keyboard::F6},  {18, Keyboard::F7},  {19, Keyboard::F8},
    {20, Keyboard::F9}, {21, Keyboard::F10}, {23, Keyboard::F11}, {24, Keyboard::F12},
};

// The mouse reports' button numbers, in the order terminals count them.
const Mouse::Button BUTTONS[] = {Mouse::LEFT, Mouse::MIDDLE, Mouse::RIGHT};

bool isFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7e;
}
bool isParameterOrIntermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3f;
}

Keyboard::Key byteKey(char byte) {
  auto code = static_cast<unsigned char>(byte);
  return code < BYTE_KEYS.size() ? BYTE_KEYS[code] : Keyboard::UNDEFINED_KEY;
}

void pushKey(Inputs& out, Keyboard::Key key) {
  if (key == Keyboard::UNDEFINED_KEY) return;
  TerminalInput input;
  input.key = key;
  out.push_back(input);
}

// A report of button state `b` (the terminals' bits: low two the button, 3 none; +4 +8 +16 the
// modifiers; +32 motion; +64 the wheel; +128 the extra buttons) at 1-based x and y.
void pushMouse(Inputs& out, int b, int x, int y, bool released) {
  if (b < 0 || b > 255 || x < 1 || y < 1 || x > MAX_CELL || y > MAX_CELL) return;
  TerminalInput input;
  input.kind = TerminalInput::MOUSE;
  input.column = x - 1;
  input.row = y - 1;
  int low = b & 3;
  if (b & (32 | 64 | 128)) {
    // Motion, the wheel and the extra buttons still say where the pointer is.
    input.action = MOVED;
  } else if (released || low == 3) {
    // An SGR release names its button; the X10 form's (low bits 3) names none.
    input.action = UNDEFINED_MOUSE_ACTION;
    if (low != 3) input.button = BUTTONS[low];
  } else {
    input.action = CLICKED;
    input.button = BUTTONS[low];
  }
  out.push_back(input);
}

// The numbers of "n;n;n" (an empty field is -1). False when anything else is there.
bool readNumbers(std::string_view text, std::array<int, MAX_FIELDS>& numbers, int& count) {
  count = 1;
  numbers[0] = -1;
  for (char c : text) {
    if (c == ';') {
      if (count == MAX_FIELDS) return false;
      numbers[count++] = -1;
    } else if (c >= '0' && c <= '9') {
      int& n = numbers[count - 1];
      n = n < 0 ? c - '0' : std::min(n * 10 + (c - '0'), MAX_NUMBER);
    } else {
      return false;
    }
  }
  return true;
}

// ESC [ < b ; x ; y M (press or motion) or m (release).
void decodeSgrMouse(std::string_view parameters, char final, Inputs& out) {
  std::array<int, MAX_FIELDS> n{};
  int count = 0;
  if (!readNumbers(parameters, n, count) || count != 3) return;
  if (n[0] < 0 || n[1] < 0 || n[2] < 0) return;
  pushMouse(out, n[0], n[1], n[2], final == 'm');
}

// A complete CSI sequence's meaning: its parameter and intermediate bytes, then its final.
void decodeCsi(std::string_view parameters, char final, Inputs& out) {
  if (!parameters.empty() && parameters[0] == '<') {
    if (final == 'M' || final == 'm') decodeSgrMouse(parameters.substr(1), final, out);
    return;
  }
  // Private markers (?, >, =), sub-parameters and intermediates: answers to queries and keys
  // of protocols never asked for.
  std::array<int, MAX_FIELDS> n{};
  int count = 0;
  if (!readNumbers(parameters, n, count)) return;
  if (final >= 'A' && final <= 'D') {
    const Keyboard::Key arrows[] = {Keyboard::UPARROW, Keyboard::DOWNARROW, Keyboard::RIGHTARROW,
                                    Keyboard::LEFTARROW};
    pushKey(out, arrows[final - 'A']);
  } else if (final >= 'P' && final <= 'S') {
    // CSI row ; column R is also the cursor's position report: only a first number of 1 (or
    // none) is F3.
    if (count <= 2 && n[0] <= 1) {
      pushKey(out, static_cast<Keyboard::Key>(Keyboard::F1 + (final - 'P')));
    }
  } else if (final == '~') {
    for (const NumberKey& entry : TILDE_KEYS) {
      if (entry.number == n[0]) pushKey(out, entry.key);
    }
  } else if (final == 'M' && count == 3 && n[0] >= 32 && n[1] >= 0 && n[2] >= 0) {
    // rxvt's decimal form of the X10 report: ESC [ b+32 ; x ; y M.
    pushMouse(out, n[0] - 32, n[1], n[2], false);
  }
}

// How far a sequence (ESC and what follows it) has got.
enum class Scan {
  MORE,  // it may go on: wait for the next byte
  DONE,  // complete: its inputs were appended
  CUT,   // its last byte cannot continue it: the sequence ends before that byte
};

// ESC [ [ A to E: the Linux console's F1 to F5.
Scan scanConsole(std::string_view body, Inputs& out) {
  if (body.size() < 2) return Scan::MORE;
  auto last = static_cast<unsigned char>(body[1]);
  if (last >= 'A' && last <= 'E') {
    pushKey(out, static_cast<Keyboard::Key>(Keyboard::F1 + (last - 'A')));
    return Scan::DONE;
  }
  return last >= 0x20 && last <= 0x7e ? Scan::DONE : Scan::CUT;
}

// ESC [ M b x y: the X10 report, three bytes each offset by 32.
Scan scanX10(std::string_view body, Inputs& out) {
  if (body.size() >= 2 && static_cast<unsigned char>(body.back()) < 0x20) return Scan::CUT;
  if (body.size() < 4) return Scan::MORE;
  auto value = [&](std::size_t i) { return static_cast<unsigned char>(body[i]) - 32; };
  pushMouse(out, value(1), value(2), value(3), false);
  return Scan::DONE;
}

Scan scanCsi(std::string_view body, Inputs& out) {
  if (body.empty()) return Scan::MORE;
  if (body[0] == '[') return scanConsole(body, out);
  if (body[0] == 'M') return scanX10(body, out);
  auto last = static_cast<unsigned char>(body.back());
  if (isParameterOrIntermediate(last)) return Scan::MORE;
  if (!isFinal(last)) return Scan::CUT;
  decodeCsi(body.substr(0, body.size() - 1), static_cast<char>(last), out);
  return Scan::DONE;
}

// ESC O, then (in some terminals) modifier digits, then the final.
Scan scanSs3(std::string_view body, Inputs& out) {
  if (body.empty()) return Scan::MORE;
  auto last = static_cast<unsigned char>(body.back());
  if (last >= '0' && last <= ';') return Scan::MORE;
  if (!isFinal(last)) return Scan::CUT;
  for (const FinalKey& entry : SS3_KEYS) {
    if (entry.final == static_cast<char>(last)) pushKey(out, entry.key);
  }
  return Scan::DONE;
}

// `sequence` starts with ESC and holds at least one byte more.
Scan scanSequence(std::string_view sequence, Inputs& out) {
  char second = sequence[1];
  if (second == '[') return scanCsi(sequence.substr(2), out);
  if (second == 'O') return scanSs3(sequence.substr(2), out);
  if (second == ESC) return Scan::CUT;
  // Alt with a key: the key (Alt itself is not told).
  pushKey(out, byteKey(second));
  return Scan::DONE;
}

// A sequence that ends unfinished, because nothing came in time or because the next byte cannot
// continue it. ESC alone was the Escape key; ESC [ and ESC O alone were Alt with [ or O; anything
// longer was cut short and means nothing.
void endCut(std::string_view sequence, Inputs& out) {
  if (sequence.size() == 1) pushKey(out, Keyboard::ESCAPE);
  if (sequence.size() == 2) pushKey(out, byteKey(sequence[1]));
}

using Sequences = std::vector<std::pair<std::string, Keyboard::Key>>;

// What the terminal's own key strings make of `pending`: DONE (the key is out), MORE (it may
// still become one of them), or CUT (none of them).
Scan scanKnown(const std::string& pending, const Sequences& known, Inputs& out) {
  bool prefix = false;
  for (const auto& [bytes, key] : known) {
    if (bytes == pending) {
      pushKey(out, key);
      return Scan::DONE;
    }
    prefix = prefix || bytes.compare(0, pending.size(), pending) == 0;
  }
  return prefix ? Scan::MORE : Scan::CUT;
}

void decodeByte(std::string& pending, char byte, Inputs& out, const Sequences& known) {
  if (pending.empty()) {
    if (byte == ESC) {
      pending.push_back(byte);
    } else {
      pushKey(out, byteKey(byte));
    }
    return;
  }
  pending.push_back(byte);
  if (!known.empty()) {
    const Scan own = scanKnown(pending, known, out);
    if (own == Scan::DONE) {
      pending.clear();
      return;
    }
    // A string of the terminal's own that these bytes may still become waits for them, unless
    // the forms below read them as a whole already.
    if (own == Scan::MORE) {
      Inputs whole;
      if (scanSequence(pending, whole) != Scan::DONE) return;
    }
  }
  Scan scan = scanSequence(pending, out);
  if (scan == Scan::MORE && pending.size() < MAX_SEQUENCE) return;
  if (scan == Scan::CUT) {
    pending.pop_back();
    endCut(pending, out);
    pending.clear();
    decodeByte(pending, byte, out, known);  // read afresh: it may be a key or the next ESC
    return;
  }
  // Complete, or too long to be anything: decoding goes on at the next byte.
  pending.clear();
}

// Whether `since` is TERMINAL_ESCAPE_MS or more before `now`, for any two readings of the clock.
bool waitedOut(std::int64_t since, std::int64_t now) {
  if (now < since) return false;
  return static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(since) >=
         static_cast<std::uint64_t>(TERMINAL_ESCAPE_MS);
}

}  // namespace terminal_bytes
}  // namespace

std::vector<TerminalInput> TerminalInputDecoder::feed(const std::string& bytes,
                                                      std::int64_t now_ms) {
  // Bytes that come after the wait was over do not continue what waited, whether or not poll()
  // was called in between.
  std::vector<TerminalInput> out = poll(now_ms);
  for (char byte : bytes) terminal_bytes::decodeByte(m_pending, byte, out, m_sequences);
  // Whatever waits now ends with the last byte fed: the wait starts again from it.
  if (!bytes.empty() && !m_pending.empty()) m_pending_since = now_ms;
  return out;
}

void TerminalInputDecoder::addSequence(const std::string& bytes, Keyboard::Key key) {
  if (bytes.size() < 2 || bytes.size() > 16 || bytes[0] != terminal_bytes::ESC) return;
  if (key < Keyboard::SPACE || key > Keyboard::HYPHEN) return;
  m_sequences.emplace_back(bytes, key);
}

std::vector<TerminalInput> TerminalInputDecoder::poll(std::int64_t now_ms) {
  std::vector<TerminalInput> out;
  if (m_pending.empty() || !terminal_bytes::waitedOut(m_pending_since, now_ms)) return out;
  terminal_bytes::endCut(m_pending, out);
  m_pending.clear();
  return out;
}

}  // namespace qx
