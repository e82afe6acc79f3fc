#include "engine/display/TerminalScreen.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace qx {

namespace {

// A colour as the depth writes it: 0xRRGGBB at true colour, a palette index (16-255), or one
// of the 8 basic colours (bit 0 red, bit 1 green, bit 2 blue: the order of SGR 30-37).
// UNKNOWN stands for whatever the terminal has before we set anything.
constexpr int UNKNOWN = -1;

// The palette's 6x6x6 cube steps, per channel.
constexpr int CUBE[6] = {0, 95, 135, 175, 215, 255};

// A gap of unchanged cells longer than this is never cheaper to write again than to skip.
constexpr int MAX_REWRITE = 8;

int red(std::uint32_t rgb) {
  return static_cast<int>((rgb >> 16) & 0xff);
}
int green(std::uint32_t rgb) {
  return static_cast<int>((rgb >> 8) & 0xff);
}
int blue(std::uint32_t rgb) {
  return static_cast<int>(rgb & 0xff);
}

int distance(std::uint32_t rgb, int r, int g, int b) {
  const int dr = red(rgb) - r, dg = green(rgb) - g, db = blue(rgb) - b;
  return dr * dr + dg * dg + db * db;
}

// The nearest cube step: the half-way points between 0, 95, 135 ... 255.
int cubeStep(int v) {
  return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40;
}

// The palette's nearest colour: the cube's nearest is found channel by channel (the distance
// adds up per channel); the grey ramp's (232-255: 8, 18 ... 238) is the step nearest the mean,
// looked for on both sides of the rounded one.
int nearestPalette(std::uint32_t rgb) {
  const int r = cubeStep(red(rgb)), g = cubeStep(green(rgb)), b = cubeStep(blue(rgb));
  int best = 16 + 36 * r + 6 * g + b;
  int best_distance = distance(rgb, CUBE[r], CUBE[g], CUBE[b]);
  const int around = ((red(rgb) + green(rgb) + blue(rgb)) / 3 - 3) / 10;
  for (int step = std::max(around - 1, 0); step <= std::min(around + 1, 23); step++) {
    const int grey = 8 + 10 * step;
    const int d = distance(rgb, grey, grey, grey);
    if (d < best_distance) {
      best = 232 + step;
      best_distance = d;
    }
  }
  return best;
}

// The 8 colours are the corners of the colour cube, so the nearest is found channel by channel.
int nearestBasic(std::uint32_t rgb) {
  return (red(rgb) >= 128 ? 1 : 0) | (green(rgb) >= 128 ? 2 : 0) | (blue(rgb) >= 128 ? 4 : 0);
}

int code(ColourDepth depth, std::uint32_t rgb) {
  switch (depth) {
    case ColourDepth::BASIC_8:
      return nearestBasic(rgb);
    case ColourDepth::PALETTE_256:
      return nearestPalette(rgb);
    case ColourDepth::TRUE_COLOUR:
      break;
  }
  return static_cast<int>(rgb & 0xffffff);
}

// The picture's characters are all the terminal gets: nothing it could take as a control.
char printable(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  return byte >= 0x20 && byte <= 0x7e ? ch : '?';
}

void appendNumber(std::string& out, int n) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

// A cell as the terminal shows it. A blank's foreground shows nowhere, so two blanks on the
// same background look the same whatever their foregrounds, and a blank is written without one.
struct Look {
  char ch;
  int fg;
  int bg;
};

Look lookOf(ColourDepth depth, const Cell& cell) {
  return {printable(cell.ch), code(depth, cell.fg), code(depth, cell.bg)};
}

bool looksAlike(const Look& a, const Look& b) {
  return a.ch == b.ch && a.bg == b.bg && (a.ch == ' ' || a.fg == b.fg);
}

struct Attributes {
  int fg = UNKNOWN;
  int bg = UNKNOWN;
};

// `layer` '3' for the foreground, '4' for the background.
void appendColour(std::string& out, ColourDepth depth, char layer, int colour) {
  out += layer;
  switch (depth) {
    case ColourDepth::BASIC_8:
      out += static_cast<char>('0' + colour);
      return;
    case ColourDepth::PALETTE_256:
      out += "8;5;";
      appendNumber(out, colour);
      return;
    case ColourDepth::TRUE_COLOUR:
      out += "8;2;";
      appendNumber(out, red(static_cast<std::uint32_t>(colour)));
      out += ';';
      appendNumber(out, green(static_cast<std::uint32_t>(colour)));
      out += ';';
      appendNumber(out, blue(static_cast<std::uint32_t>(colour)));
      return;
  }
}

// The colours the look needs that `attributes` lack, in one SGR, then its character.
void appendLook(std::string& out, ColourDepth depth, Attributes& attributes, const Look& look) {
  const bool fg = look.ch != ' ' && look.fg != attributes.fg;
  const bool bg = look.bg != attributes.bg;
  if (fg || bg) {
    out += "\x1b[";
    if (fg) appendColour(out, depth, '3', look.fg);
    if (fg && bg) out += ';';
    if (bg) appendColour(out, depth, '4', look.bg);
    out += 'm';
  }
  if (fg) attributes.fg = look.fg;
  if (bg) attributes.bg = look.bg;
  out += look.ch;
}

// The bytes of one update, cell by cell in reading order, with the cursor and the attributes as
// the terminal has them after each. An update starts knowing neither: its first cell moves the
// cursor and sets both colours.
class Painter {
 public:
  Painter(ColourDepth depth, int origin_column, int origin_row, const CellPicture& picture,
          std::string& out)
      : m_depth(depth),
        m_origin_column(origin_column),
        m_origin_row(origin_row),
        m_picture(picture),
        m_out(out) {}

  // The picture's cell written, the cursor brought there the cheapest way.
  void paint(int column, int row) {
    const int x = m_origin_column + column, y = m_origin_row + row;
    const Look look = lookOf(m_depth, m_picture.at(column, row));
    if (!m_cursor_known || y != m_y || x < m_x) {
      moveTo(x, y);
      appendLook(m_out, m_depth, m_attributes, look);
    } else if (x == m_x) {
      appendLook(m_out, m_depth, m_attributes, look);
    } else {
      skipTo(column, row, look);
    }
    m_cursor_known = column + 1 < m_picture.getColumns();
    m_x = x + 1;
    m_may_wrap = !m_cursor_known;
  }

  // A character in the last column leaves xterm's cursor there, waiting to wrap, and at the
  // bottom right the next character would scroll the whole screen. A carriage return (one
  // byte) puts the cursor at the row's start and ends the wait, in xterm and tmux alike.
  void finish() {
    if (m_may_wrap) m_out += '\r';
  }

 private:
  void moveTo(int x, int y) {
    m_out += "\x1b[";
    appendNumber(m_out, y + 1);
    m_out += ';';
    appendNumber(m_out, x + 1);
    m_out += 'H';
    m_y = y;
  }

  // Forward along the row to the cell at `column`: either over the gap (CUF) or through it,
  // writing its unchanged cells again, whichever is shorter with the colours each leaves.
  void skipTo(int column, int row, const Look& look) {
    const int gap = m_origin_column + column - m_x;
    m_skip.assign("\x1b[");
    if (gap > 1) appendNumber(m_skip, gap);
    m_skip += 'C';
    Attributes skipped = m_attributes;
    appendLook(m_skip, m_depth, skipped, look);
    if (gap <= MAX_REWRITE) {
      m_rewrite.clear();
      Attributes rewritten = m_attributes;
      for (int c = column - gap; c < column; c++)
        appendLook(m_rewrite, m_depth, rewritten, lookOf(m_depth, m_picture.at(c, row)));
      appendLook(m_rewrite, m_depth, rewritten, look);
      if (m_rewrite.size() < m_skip.size()) {
        m_out += m_rewrite;
        m_attributes = rewritten;
        return;
      }
    }
    m_out += m_skip;
    m_attributes = skipped;
  }

  ColourDepth m_depth;
  int m_origin_column;
  int m_origin_row;
  const CellPicture& m_picture;
  std::string& m_out;
  Attributes m_attributes;
  bool m_cursor_known = false;
  bool m_may_wrap = false;
  int m_x = 0;
  int m_y = 0;
  std::string m_skip;
  std::string m_rewrite;
};

bool sameWord(const char* p_text, const char* p_word) {
  for (; *p_text && *p_word; p_text++, p_word++) {
    if (std::tolower(static_cast<unsigned char>(*p_text)) != *p_word) return false;
  }
  return *p_text == *p_word;
}

}  // namespace

ColourDepth colourDepthFor(const char* p_colorterm, int colours) {
  if (p_colorterm && (sameWord(p_colorterm, "truecolor") || sameWord(p_colorterm, "24bit")))
    return ColourDepth::TRUE_COLOUR;
  return colours >= 256 ? ColourDepth::PALETTE_256 : ColourDepth::BASIC_8;
}

TerminalScreen::TerminalScreen(ColourDepth depth) : m_depth(depth) {}

void TerminalScreen::setOrigin(int column, int row) {
  column = std::max(column, 0);
  row = std::max(row, 0);
  if (column == m_origin_column && row == m_origin_row) return;
  m_origin_column = column;
  m_origin_row = row;
  forget();
}

std::string TerminalScreen::update(const CellPicture& picture) {
  const int columns = picture.getColumns(), rows = picture.getRows();
  const bool redraw = !m_known || columns != m_shown.getColumns() || rows != m_shown.getRows();
  std::string out;
  if (redraw) {
    out.reserve(static_cast<size_t>(columns) * rows * 2 + 64);
    out = "\x1b[0m\x1b[2J";
  }
  Painter painter(m_depth, m_origin_column, m_origin_row, picture, out);
  const std::vector<Cell>& now = picture.cells();
  const std::vector<Cell>& was = m_shown.cells();
  for (int row = 0; row < rows; row++) {
    for (int column = 0; column < columns; column++) {
      const size_t i = static_cast<size_t>(row) * columns + column;
      if (!redraw &&
          (now[i] == was[i] || looksAlike(lookOf(m_depth, now[i]), lookOf(m_depth, was[i]))))
        continue;
      painter.paint(column, row);
    }
  }
  painter.finish();
  m_shown = picture;
  m_known = true;
  return out;
}

void TerminalScreen::forget() {
  m_known = false;
}

std::string TerminalScreen::takeOver(const std::string& alternate_screen,
                                     const std::string& hide_cursor) {
  return alternate_screen + hide_cursor + "\x1b[?1003h\x1b[?1006h\x1b[0m";
}

std::string TerminalScreen::giveBack(const std::string& show_cursor,
                                     const std::string& normal_screen) {
  return "\x1b[?1006l\x1b[?1003l" + show_cursor + normal_screen + "\x1b[0m";
}

std::string TerminalScreen::notice(const std::string& text, int columns, int rows) {
  std::string out = "\x1b[0m\x1b[2J";
  // Short of the last column, so that the cursor is never left waiting to wrap.
  const size_t room = columns > 1 ? static_cast<size_t>(columns - 1) : 0;
  const std::string shown = text.substr(0, std::min(text.size(), room));
  if (shown.empty() || rows <= 0) return out;
  out += "\x1b[";
  appendNumber(out, (rows - 1) / 2 + 1);
  out += ';';
  appendNumber(out, (columns - static_cast<int>(shown.size())) / 2 + 1);
  out += 'H';
  for (char ch : shown) out += printable(ch);
  return out;
}

}  // namespace qx
