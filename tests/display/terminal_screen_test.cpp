// The terminal's screen writer: exact bytes for small changes (one move, the colours that
// changed, the characters), the three colour depths' codings, and, proving the whole, random
// pictures replayed through a small terminal emulator that keeps xterm's deferred wrap: after
// every update it must show the picture cell by cell, and never have scrolled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/display/CellPicture.h"
#include "engine/display/TerminalScreen.h"

namespace {

using qx::CellPicture;
using qx::ColourDepth;
using qx::TerminalScreen;

const ColourDepth DEPTHS[] = {ColourDepth::TRUE_COLOUR, ColourDepth::PALETTE_256,
                              ColourDepth::BASIC_8};

std::uint32_t rgbOf(qx::Color color) {
  unsigned char r = 0, g = 0, b = 0;
  qx::colorToRGB(color, r, g, b);
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

const std::uint32_t BLACK = rgbOf(qx::BLACK), RED = rgbOf(qx::RED), GREEN = rgbOf(qx::GREEN),
                    YELLOW = rgbOf(qx::YELLOW);

char printable(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  return byte >= 0x20 && byte <= 0x7e ? ch : '?';
}

// Colours as the emulator holds them: 0xRRGGBB from 38;2 / 48;2, a palette entry from 38;5,
// a basic colour from 30-37 / 40-47, or the terminal's own default.
constexpr int PALETTE = 0x1000000, BASIC = 0x2000000, DEFAULT = -1, GARBAGE = -2;

int distance(std::uint32_t a, std::uint32_t b) {
  const int dr = static_cast<int>(a >> 16 & 0xff) - static_cast<int>(b >> 16 & 0xff);
  const int dg = static_cast<int>(a >> 8 & 0xff) - static_cast<int>(b >> 8 & 0xff);
  const int db = static_cast<int>(a & 0xff) - static_cast<int>(b & 0xff);
  return dr * dr + dg * dg + db * db;
}

// xterm's 256-colour palette above the 16 system colours: the 6x6x6 cube, then 24 greys.
std::uint32_t paletteRgb(int n) {
  static const int steps[6] = {0, 95, 135, 175, 215, 255};
  if (n >= 232) {
    const auto grey = static_cast<std::uint32_t>(8 + 10 * (n - 232));
    return grey << 16 | grey << 8 | grey;
  }
  n -= 16;
  return static_cast<std::uint32_t>(steps[n / 36] << 16 | steps[n / 6 % 6] << 8 | steps[n % 6]);
}

std::uint32_t basicRgb(int n) {
  return (n & 1 ? 0xff0000u : 0) | (n & 2 ? 0xff00u : 0) | (n & 4 ? 0xffu : 0);
}

// Whether the emulator's colour is, at this depth, one nearest to `want` (by plain search over
// every colour the depth has: ties may go either way).
bool nearest(ColourDepth depth, int shown, std::uint32_t want) {
  if (depth == ColourDepth::TRUE_COLOUR) return shown == static_cast<int>(want);
  const bool palette = depth == ColourDepth::PALETTE_256;
  const int kind = palette ? PALETTE : BASIC;
  if (shown < 0 || (shown & ~0xff) != kind) return false;
  const int first = palette ? 16 : 0, last = palette ? 255 : 7;
  int best = 1 << 30;
  for (int n = first; n <= last; n++)
    best = std::min(best, distance(palette ? paletteRgb(n) : basicRgb(n), want));
  const int n = shown & 0xff;
  if (n < first || n > last) return false;
  return distance(palette ? paletteRgb(n) : basicRgb(n), want) == best;
}

// A terminal keeping what the screen writer sends: cursor position (CUP, CUF, CR), colours
// (SGR), clearing (ED 2, in the current background, as xterm does), private modes, printable
// characters. Like xterm, a character in the last column leaves the cursor there waiting to
// wrap; the next character goes to the next row's start, scrolling at the bottom. Anything else
// it is sent fails the test.
class Emulator {
 public:
  struct Shown {
    char ch = '~';
    int fg = GARBAGE;
    int bg = GARBAGE;
  };

  Emulator(int columns, int rows)
      : m_columns(columns), m_rows(rows), m_cells(static_cast<size_t>(columns) * rows) {}

  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); i++) {
      const char ch = bytes[i];
      if (ch == '\x1b') {
        i = sequence(bytes, i);
      } else if (ch == '\r') {
        m_x = 0;
        m_waiting = false;
      } else if (printable(ch) == ch) {
        put(ch);
      } else {
        ADD_FAILURE() << "control byte " << static_cast<int>(static_cast<unsigned char>(ch))
                      << " at " << i;
      }
    }
  }

  // Scribbles over every cell, as anything else writing to the terminal might.
  void scribble() {
    for (Shown& cell : m_cells) cell = Shown{};
  }

  const Shown& at(int x, int y) const { return m_cells[static_cast<size_t>(y) * m_columns + x]; }
  int scrolls() const { return m_scrolls; }
  bool waitingToWrap() const { return m_waiting; }
  int cursorX() const { return m_x; }
  int cursorY() const { return m_y; }
  const std::map<int, bool>& modes() const { return m_modes; }

  // "" when the picture shows at the origin at `depth` and the rest of the terminal is as the
  // last clear left it; else the first cell that differs.
  std::string differences(const CellPicture& picture, ColourDepth depth, int origin_x = 0,
                          int origin_y = 0) const {
    for (int y = 0; y < m_rows; y++) {
      for (int x = 0; x < m_columns; x++) {
        const Shown& shown = at(x, y);
        const int column = x - origin_x, row = y - origin_y;
        const bool inside =
            column >= 0 && row >= 0 && column < picture.getColumns() && row < picture.getRows();
        const std::string where = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
        if (!inside) {
          if (shown.ch != ' ' || shown.bg != DEFAULT) return where + " outside the picture";
          continue;
        }
        const qx::Cell& want = picture.at(column, row);
        if (shown.ch != printable(want.ch))
          return where + " shows '" + shown.ch + "' for '" + printable(want.ch) + "'";
        if (!nearest(depth, shown.bg, want.bg)) return where + " background";
        // A blank's foreground shows nowhere.
        if (shown.ch != ' ' && !nearest(depth, shown.fg, want.fg)) return where + " foreground";
      }
    }
    return "";
  }

 private:
  // The escape sequence starting at `i`; returns the index of its last byte.
  size_t sequence(const std::string& bytes, size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      ADD_FAILURE() << "ESC not followed by [ at " << i;
      return i;
    }
    size_t j = i + 2;
    const bool private_mode = j < bytes.size() && bytes[j] == '?';
    if (private_mode) j++;
    std::vector<int> params(1, -1);
    for (; j < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';');
         j++) {
      if (bytes[j] == ';') {
        params.push_back(-1);
      } else {
        params.back() = std::max(params.back(), 0) * 10 + (bytes[j] - '0');
      }
    }
    if (j >= bytes.size()) {
      ADD_FAILURE() << "sequence cut at " << i;
      return j;
    }
    control(bytes[j], private_mode, params, bytes.substr(i, j - i + 1));
    return j;
  }

  void control(char final, bool private_mode, const std::vector<int>& params,
               const std::string& text) {
    auto param = [&](size_t n, int otherwise) {
      return n < params.size() && params[n] > 0 ? params[n] : otherwise;
    };
    if (private_mode && (final == 'h' || final == 'l') && params.size() == 1) {
      m_modes[params[0]] = final == 'h';
    } else if (private_mode) {
      ADD_FAILURE() << "unknown private sequence " << text.substr(1);
    } else if (final == 'H' && params.size() <= 2) {
      const int y = param(0, 1) - 1, x = param(1, 1) - 1;
      if (x >= m_columns || y >= m_rows) ADD_FAILURE() << "move off the screen: " << text.substr(1);
      m_x = std::min(x, m_columns - 1);
      m_y = std::min(y, m_rows - 1);
      m_waiting = false;
    } else if (final == 'C' && params.size() == 1) {
      m_x = std::min(m_x + param(0, 1), m_columns - 1);
      m_waiting = false;
    } else if (final == 'J' && params.size() == 1 && params[0] == 2) {
      for (Shown& cell : m_cells) cell = Shown{' ', m_fg, m_bg};
    } else if (final == 'm') {
      sgr(params, text);
    } else {
      ADD_FAILURE() << "unknown sequence " << text.substr(1);
    }
  }

  void sgr(const std::vector<int>& params, const std::string& text) {
    for (size_t n = 0; n < params.size(); n++) {
      const int p = std::max(params[n], 0);
      if (p == 0) {
        m_fg = m_bg = DEFAULT;
      } else if (p >= 30 && p <= 37) {
        m_fg = BASIC | (p - 30);
      } else if (p >= 40 && p <= 47) {
        m_bg = BASIC | (p - 40);
      } else if ((p == 38 || p == 48) && n + 2 < params.size() && params[n + 1] == 5) {
        (p == 38 ? m_fg : m_bg) = PALETTE | (params[n + 2] & 0xff);
        n += 2;
      } else if ((p == 38 || p == 48) && n + 4 < params.size() && params[n + 1] == 2) {
        (p == 38 ? m_fg : m_bg) = params[n + 2] << 16 | params[n + 3] << 8 | params[n + 4];
        n += 4;
      } else {
        ADD_FAILURE() << "unknown SGR in " << text.substr(1);
        return;
      }
    }
  }

  void put(char ch) {
    if (m_waiting) {
      m_waiting = false;
      m_x = 0;
      if (m_y + 1 < m_rows) {
        m_y++;
      } else {
        m_cells.erase(m_cells.begin(), m_cells.begin() + m_columns);
        m_cells.resize(m_cells.size() + m_columns, Shown{' ', m_fg, m_bg});
        m_scrolls++;
      }
    }
    m_cells[static_cast<size_t>(m_y) * m_columns + m_x] = Shown{ch, m_fg, m_bg};
    if (m_x + 1 < m_columns) {
      m_x++;
    } else {
      m_waiting = true;
    }
  }

  int m_columns;
  int m_rows;
  std::vector<Shown> m_cells;
  int m_x = 0;
  int m_y = 0;
  bool m_waiting = false;
  int m_fg = GARBAGE;
  int m_bg = GARBAGE;
  int m_scrolls = 0;
  std::map<int, bool> m_modes;
};

// A picture from rows of text, every character in one colour.
CellPicture pictureOf(const std::vector<std::string>& rows, std::uint32_t fg,
                      std::uint32_t background = BLACK) {
  CellPicture picture;
  picture.resize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), background);
  for (size_t y = 0; y < rows.size(); y++) {
    for (size_t x = 0; x < rows[y].size(); x++)
      picture.set(static_cast<int>(x), static_cast<int>(y), rows[y][x], fg);
  }
  return picture;
}

}  // namespace

TEST(TerminalScreen, DrawsEverythingFirstAndNothingForASteadyPicture) {
  CellPicture picture = pictureOf({"Hi ", "  !"}, YELLOW, 0x000080);
  picture.set(2, 1, '!', RED);
  TerminalScreen screen;
  EXPECT_EQ(screen.update(picture),
            "\x1b[0m\x1b[2J"
            "\x1b[1;1H\x1b[38;2;255;255;0;48;2;0;0;128mHi "
            "\x1b[2;1H  \x1b[38;2;255;0;0m!\r");
  EXPECT_EQ(screen.update(picture), "");
  CellPicture copy = pictureOf({"Hi ", "  !"}, YELLOW, 0x000080);
  copy.set(2, 1, '!', RED);
  EXPECT_EQ(screen.update(copy), "");
  // A blank's foreground is invisible: a blank in another colour is no change.
  copy.set(0, 1, ' ', GREEN);
  EXPECT_EQ(screen.update(copy), "");
}

TEST(TerminalScreen, OneChangedCellIsAMoveItsColoursAndItsCharacter) {
  struct Case {
    ColourDepth depth;
    int origin_x, origin_y;
    const char* bytes;
  };
  const Case cases[] = {
      {ColourDepth::TRUE_COLOUR, 0, 0, "\x1b[3;4H\x1b[38;2;255;0;0;48;2;0;0;0mA"},
      {ColourDepth::PALETTE_256, 0, 0, "\x1b[3;4H\x1b[38;5;196;48;5;16mA"},
      {ColourDepth::BASIC_8, 0, 0, "\x1b[3;4H\x1b[31;40mA"},
      {ColourDepth::BASIC_8, 5, 2, "\x1b[5;9H\x1b[31;40mA"},
  };
  for (const Case& c : cases) {
    TerminalScreen screen(c.depth);
    screen.setOrigin(c.origin_x, c.origin_y);
    CellPicture picture;
    picture.resize(10, 4, BLACK);
    screen.update(picture);
    picture.set(3, 2, 'A', RED);
    EXPECT_EQ(screen.update(picture), c.bytes) << c.bytes + 1;
  }
}

// Changes along a row: one move for a run, unchanged cells written again where that is shorter
// than skipping them, colours only where they change. Upper case is green, lower case red.
TEST(TerminalScreen, ChangesAlongARowMoveAndColourOnlyWhenNeeded) {
  struct Case {
    const char* before;
    const char* after;
    const char* bytes;
  };
  const std::string GREEN_ON_BLACK = "\x1b[38;2;0;255;0;48;2;0;0;0m";
  const char* const AT = "\x1b[2;3H";
  const Case cases[] = {
      {"                ", "  ABCDEFGH      ", "ABCDEFGH"},
      {"                ", "  A B   C    D  ", "A B   C\x1b[4CD"},  // 1 and 3 written, 4 skipped
      {"   x            ", "  AxB           ", "A\x1b[CB"},  // a red x again costs two colours
      {"                ", "  AAbbAA        ", "AA\x1b[38;2;255;0;0mbb\x1b[38;2;0;255;0mAA"},
      {"                ", "  A          b  ", "A\x1b[10C\x1b[38;2;255;0;0mb"},
  };
  for (const Case& c : cases) {
    TerminalScreen screen;
    auto picture = [](const char* text) {
      CellPicture p =
          pictureOf({"                ", "                ", "                "}, GREEN);
      for (int x = 0; text[x]; x++)
        p.set(x, 1, text[x], std::islower(static_cast<unsigned char>(text[x])) ? RED : GREEN);
      return p;
    };
    screen.update(picture(c.before));
    EXPECT_EQ(screen.update(picture(c.after)), AT + GREEN_ON_BLACK + c.bytes) << c.after;
  }

  // A letter turned blank needs its background only; on another row, the same colours are
  // not sent again.
  TerminalScreen screen;
  CellPicture picture = pictureOf({"  A  ", "     ", "     "}, GREEN);
  screen.update(picture);
  picture.set(2, 0, ' ', GREEN);
  picture.set(1, 1, 'B', GREEN);
  picture.set(3, 2, 'C', GREEN);
  EXPECT_EQ(screen.update(picture),
            "\x1b[1;3H\x1b[48;2;0;0;0m \x1b[2;2H\x1b[38;2;0;255;0mB"
            "\x1b[3;4HC");
}

TEST(TerminalScreen, ColoursCodedForEachDepth) {
  struct Case {
    std::uint32_t rgb;
    const char* true_colour;  // r;g;b
    int palette;
    int basic;
  };
  const Case cases[] = {
      // The engine's colours: the palette's cube corners and exactly the 8 basic ones.
      {rgbOf(qx::BLACK), "0;0;0", 16, 0},
      {rgbOf(qx::RED), "255;0;0", 196, 1},
      {rgbOf(qx::GREEN), "0;255;0", 46, 2},
      {rgbOf(qx::YELLOW), "255;255;0", 226, 3},
      {rgbOf(qx::BLUE), "0;0;255", 21, 4},
      {rgbOf(qx::MAGENTA), "255;0;255", 201, 5},
      {rgbOf(qx::CYAN), "0;255;255", 51, 6},
      {rgbOf(qx::WHITE), "255;255;255", 231, 7},
      // Blends: inside the cube, on the grey ramp, near its ends, and halfway points.
      {0x5f87af, "95;135;175", 67, 6},
      {0xff8000, "255;128;0", 208, 3},
      {0x808080, "128;128;128", 244, 7},
      {0x7f7f7f, "127;127;127", 244, 0},
      {0x101010, "16;16;16", 233, 0},
      {0x050505, "5;5;5", 232, 0},
      {0x030303, "3;3;3", 16, 0},
      {0xeeeeee, "238;238;238", 255, 7},
      {0xf8f8f8, "248;248;248", 231, 7},
      {0x400000, "64;0;0", 52, 0},
      {0x1e90ff, "30;144;255", 33, 6},
  };
  for (const Case& c : cases) {
    CellPicture picture;
    picture.resize(1, 1, c.rgb);
    picture.set(0, 0, 'A', c.rgb);
    const std::string start = "\x1b[0m\x1b[2J\x1b[1;1H\x1b[";
    const std::string rgb = c.true_colour;
    const std::string palette = std::to_string(c.palette);
    EXPECT_EQ(TerminalScreen(ColourDepth::TRUE_COLOUR).update(picture),
              start + "38;2;" + rgb + ";48;2;" + rgb + "mA\r")
        << rgb;
    EXPECT_EQ(TerminalScreen(ColourDepth::PALETTE_256).update(picture),
              start + "38;5;" + palette + ";48;5;" + palette + "mA\r")
        << rgb;
    EXPECT_EQ(TerminalScreen(ColourDepth::BASIC_8).update(picture),
              start + "3" + std::to_string(c.basic) + ";4" + std::to_string(c.basic) + "mA\r")
        << rgb;
    EXPECT_TRUE(nearest(ColourDepth::PALETTE_256, PALETTE | c.palette, c.rgb)) << rgb;
    EXPECT_TRUE(nearest(ColourDepth::BASIC_8, BASIC | c.basic, c.rgb)) << rgb;
  }

  // At the basic depth a blend that codes as the colour shown is no change.
  TerminalScreen screen(ColourDepth::BASIC_8);
  CellPicture picture = pictureOf({"ab"}, RED);
  screen.update(picture);
  picture.set(0, 0, 'a', 0xe01010);
  EXPECT_EQ(screen.update(picture), "");
}

TEST(TerminalScreen, DepthFromTheTerminalsWord) {
  struct Case {
    const char* colorterm;
    int colours;
    ColourDepth depth;
  };
  const Case cases[] = {
      {"truecolor", 8, ColourDepth::TRUE_COLOUR},
      {"24bit", -1, ColourDepth::TRUE_COLOUR},
      {"TrueColor", 256, ColourDepth::TRUE_COLOUR},
      {nullptr, 256, ColourDepth::PALETTE_256},
      {"", 88, ColourDepth::BASIC_8},
      {"truecolour", 16777216, ColourDepth::PALETTE_256},
      {"yes", 8, ColourDepth::BASIC_8},
      {nullptr, -1, ColourDepth::BASIC_8},
      {"truecolorx", 2, ColourDepth::BASIC_8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qx::colourDepthFor(c.colorterm, c.colours), c.depth)
        << (c.colorterm ? c.colorterm : "null") << " " << c.colours;
}

TEST(TerminalScreen, TakingOverAndGivingBack) {
  EXPECT_EQ(TerminalScreen::takeOver(), "\x1b[?1049h\x1b[?25l\x1b[?1003h\x1b[?1006h\x1b[0m");
  EXPECT_EQ(TerminalScreen::giveBack(), "\x1b[?1006l\x1b[?1003l\x1b[?25h\x1b[?1049l\x1b[0m");
  Emulator terminal(4, 2);
  terminal.feed(TerminalScreen::takeOver());
  EXPECT_EQ(terminal.modes(),
            (std::map<int, bool>{{25, false}, {1003, true}, {1006, true}, {1049, true}}));
  terminal.feed(TerminalScreen::giveBack());
  for (const auto& [mode, on] : terminal.modes()) EXPECT_EQ(on, mode == 25) << mode;
}

TEST(TerminalScreen, NoticeAloneInTheMiddle) {
  struct Case {
    std::string text;
    int columns, rows;
    const char* bytes;
  };
  const Case cases[] = {
      {"Too small", 20, 5, "\x1b[0m\x1b[2J\x1b[3;6HToo small"},
      {"abcdef", 4, 1, "\x1b[0m\x1b[2J\x1b[1;1Habc"},  // never in the last column
      {"\a\x1b[2Jx\n", 80, 24, "\x1b[0m\x1b[2J\x1b[12;37H??[2Jx?"},
      {"x", 1, 1, "\x1b[0m\x1b[2J"},
      {"x", 0, 0, "\x1b[0m\x1b[2J"},
      {"", 80, 24, "\x1b[0m\x1b[2J"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TerminalScreen::notice(c.text, c.columns, c.rows), c.bytes) << c.text;
}

TEST(TerminalScreen, ForgettingResizingAndMovingRedrawEverything) {
  Emulator terminal(12, 6);
  TerminalScreen screen;
  CellPicture picture = pictureOf({"##########", "#  o   + #", "##########"}, YELLOW);
  terminal.feed(screen.update(picture));
  ASSERT_EQ(terminal.differences(picture, ColourDepth::TRUE_COLOUR), "");

  terminal.scribble();
  EXPECT_EQ(screen.update(picture), "");
  screen.forget();
  const std::string redraw = screen.update(picture);
  EXPECT_EQ(redraw.rfind("\x1b[0m\x1b[2J", 0), 0u);
  terminal.feed(redraw);
  EXPECT_EQ(terminal.differences(picture, ColourDepth::TRUE_COLOUR), "");

  terminal.scribble();
  picture = pictureOf({"#########", "#  o   +#"}, YELLOW);
  terminal.feed(screen.update(picture));
  EXPECT_EQ(terminal.differences(picture, ColourDepth::TRUE_COLOUR), "");

  screen.setOrigin(0, 0);  // where it already is: nothing forgotten
  EXPECT_EQ(screen.update(picture), "");
  terminal.scribble();
  screen.setOrigin(2, 3);
  terminal.feed(screen.update(picture));
  EXPECT_EQ(terminal.differences(picture, ColourDepth::TRUE_COLOUR, 2, 3), "");
}

TEST(TerminalScreen, ControlBytesInThePictureNeverReachTheTerminal) {
  CellPicture picture;
  picture.resize(16, 16, BLACK);
  for (int i = 0; i < 256; i++) picture.set(i % 16, i / 16, static_cast<char>(i), GREEN);
  TerminalScreen screen;
  const std::string bytes = screen.update(picture);
  for (size_t i = 0; i < bytes.size(); i++) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    EXPECT_TRUE((byte >= 0x20 && byte <= 0x7e) || byte == 0x1b || byte == '\r') << i;
  }
  Emulator terminal(16, 16);
  terminal.feed(bytes);
  EXPECT_EQ(terminal.differences(picture, ColourDepth::TRUE_COLOUR), "");
  EXPECT_EQ(terminal.at(0, 0).ch, '?');
  EXPECT_EQ(terminal.at(11, 1).ch, '?');  // ESC
  EXPECT_EQ(terminal.at(15, 7).ch, '?');  // DEL
  EXPECT_EQ(terminal.at(11, 9).ch, '?');  // 0x9b, the 8-bit CSI
  EXPECT_EQ(terminal.at(14, 7).ch, '~');

  // One control byte turned into another shows the same '?'.
  picture.set(1, 0, '\x1b', GREEN);
  picture.set(3, 15, '\n', GREEN);
  EXPECT_EQ(screen.update(picture), "");
}

TEST(TerminalScreen, TheBottomRightCellNeverScrolls) {
  Emulator terminal(6, 3);
  TerminalScreen screen;
  CellPicture picture = pictureOf({"abcdef", "ghijkl", "mnopqr"}, GREEN);
  terminal.feed(screen.update(picture));
  picture.set(5, 2, 'Z', RED);
  picture.set(5, 1, 'Y', RED);
  const std::string change = screen.update(picture);
  EXPECT_EQ(change, "\x1b[2;6H\x1b[38;2;255;0;0;48;2;0;0;0mY\x1b[3;6HZ\r");
  terminal.feed(change);
  EXPECT_FALSE(terminal.waitingToWrap());
  // Whatever comes next lands on the screen as it is, without scrolling it.
  terminal.feed("@");
  EXPECT_EQ(terminal.scrolls(), 0);
  EXPECT_EQ(terminal.at(0, 2).ch, '@');
  EXPECT_EQ(terminal.at(0, 0).ch, 'a');

  // The emulator does scroll as xterm does: the same bytes without the carriage return.
  Emulator xterm(6, 3);
  xterm.feed(change.substr(0, change.size() - 1) + "@");
  EXPECT_EQ(xterm.scrolls(), 1);
}

// Random pictures, each made from the one before by a few changes, a new background, a new
// size or nothing, sometimes with forget(); shown through an emulated terminal of the picture's
// size (where every last column waits to wrap) and in the middle of a larger one.
TEST(TerminalScreen, RandomPicturesReplayedOnAnEmulatorShowEachPicture) {
  const std::uint32_t colours[] = {BLACK,           RED,
                                   GREEN,           YELLOW,
                                   rgbOf(qx::BLUE), rgbOf(qx::MAGENTA),
                                   rgbOf(qx::CYAN), rgbOf(qx::WHITE),
                                   0x5f87af,        0x808080,
                                   0x3a1f00};
  const char characters[] = " .*o#+AZaz|?\x01\x1b\x7f\xff\n";
  struct Layout {
    int terminal_columns, terminal_rows, origin_x, origin_y;
  };
  const Layout layouts[] = {{17, 7, 0, 0}, {25, 12, 4, 3}};
  for (ColourDepth depth : DEPTHS) {
    for (const Layout& layout : layouts) {
      for (unsigned seed = 1; seed <= 3; seed++) {
        SCOPED_TRACE("depth " + std::to_string(static_cast<int>(depth)) + ", origin " +
                     std::to_string(layout.origin_x) + ", seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        auto colour = [&] {
          return pick(6) ? colours[pick(static_cast<int>(std::size(colours)))]
                         : static_cast<std::uint32_t>(random() & 0xffffff);
        };
        Emulator terminal(layout.terminal_columns, layout.terminal_rows);
        TerminalScreen screen(depth);
        screen.setOrigin(layout.origin_x, layout.origin_y);
        CellPicture picture;
        picture.resize(17, 7, BLACK);
        size_t written = 0;
        for (int frame = 0; frame < 250; frame++) {
          const int what = pick(100);
          if (what < 4) {
            picture.resize(picture.getColumns() == 17 ? 13 : 17, pick(2) ? 7 : 5, colour());
          } else if (what < 9) {
            picture.clear(colour());
          } else if (what < 12) {
            screen.forget();
            terminal.scribble();
          }
          const int columns = picture.getColumns(), rows = picture.getRows();
          for (int n = what < 20 ? 0 : 1 + pick(what < 90 ? 12 : 120); n > 0; n--) {
            const int x = pick(5) ? pick(columns) : columns - 1;
            const int y = pick(5) ? pick(rows) : rows - 1;
            if (pick(3)) {
              picture.set(x, y, characters[pick(sizeof characters - 1)], colour());
            } else {
              picture.mark(x, y, static_cast<float>(pick(100)) / 100, pick(256), colour());
            }
          }
          const std::string bytes = screen.update(picture);
          written += bytes.size();
          terminal.feed(bytes);
          ASSERT_EQ(terminal.differences(picture, depth, layout.origin_x, layout.origin_y), "")
              << "frame " << frame;
          ASSERT_EQ(terminal.scrolls(), 0) << "frame " << frame;
          ASSERT_FALSE(terminal.waitingToWrap()) << "frame " << frame;
        }
        EXPECT_GT(written, 0u);
      }
    }
  }
}
