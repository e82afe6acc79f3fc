/*
 * Keeps a grid of coloured characters in one row-by-row array, with a parallel flag for each cell
 * that tells whether its content resists small marks. Resizing or clearing starts a picture, after
 * which characters and marks are laid down in drawing order, later ones meeting the flags left by
 * earlier ones. The text form reads the finished cells back.
 */
#include "engine/display/CellPicture.h"

#include <algorithm>
#include <cstdio>

namespace qx {

namespace {

// Returned by reference for places outside the grid, so it has to outlive the call. Its background
// is 0, whatever the picture's is.
const Cell BLANK;

std::uint32_t blend(std::uint32_t colour, std::uint32_t under, int opacity) {
  const int a = std::clamp(opacity, 0, 255);
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int top = static_cast<int>((colour >> shift) & 0xff);
    const int bottom = static_cast<int>((under >> shift) & 0xff);
    // Adding 127 rounds to the nearest value. With 200 over 100 at opacity 128, (25600 + 12700 +
    // 127) / 255 gives 150.
    out |= static_cast<std::uint32_t>((top * a + bottom * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

void CellPicture::resize(int columns, int rows, std::uint32_t background) {
  m_columns = std::max(columns, 0);
  m_rows = std::max(rows, 0);
  m_cells.assign(static_cast<size_t>(m_columns) * m_rows, Cell());
  m_lettered.assign(m_cells.size(), false);
  clear(background);
}

void CellPicture::clear(std::uint32_t background) {
  m_background = background;
  Cell blank;
  blank.bg = background;
  std::fill(m_cells.begin(), m_cells.end(), blank);
  std::fill(m_lettered.begin(), m_lettered.end(), false);
}

void CellPicture::set(int column, int row, char ch, std::uint32_t fg) {
  if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) return;
  const size_t i = static_cast<size_t>(row) * m_columns + column;
  m_cells[i] = Cell{ch, fg, m_background};
  // A space clears the flag, so a later mark of any size may take the cell.
  m_lettered[i] = ch != ' ';
}

void CellPicture::mark(int column, int row, float cells, int opacity, std::uint32_t colour) {
  if (column < 0 || row < 0 || column >= m_columns || row >= m_rows || opacity <= 0) return;
  const size_t i = static_cast<size_t>(row) * m_columns + column;
  char ch = '.';
  if (cells >= 0.75f)
    ch = '#';
  else if (cells >= 0.3f)
    ch = 'o';
  else if (cells >= 0.1f || opacity >= 192)
    ch = '*';
  // A speck over a character leaves the character be; one that fills the cell covers it.
  if (m_lettered[i] && ch != '#') return;
  // Blending starts from the picture's background, not the cell's present colour, so overlapping
  // marks replace each other instead of adding up. A '#' sets the flag and so survives smaller
  // marks drawn later.
  m_cells[i] = Cell{ch, blend(colour, m_background, opacity), m_background};
  m_lettered[i] = ch == '#';
}

const Cell& CellPicture::at(int column, int row) const {
  if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) return BLANK;
  return m_cells[static_cast<size_t>(row) * m_columns + column];
}

std::string CellPicture::text() const {
  std::string out = "cells " + std::to_string(m_columns) + " " + std::to_string(m_rows) + "\n";
  for (int row = 0; row < m_rows; row++) {
    for (int column = 0; column < m_columns; column++) out += at(column, row).ch;
    out += '\n';
  }
  out += "colours\n";
  char run[40];
  for (int row = 0; row < m_rows; row++) {
    for (int column = 0; column < m_columns;) {
      const Cell& first = at(column, row);
      int count = 1;
      // A run compares colours only and ends with its row; ten cells of white on black give
      // "10:ffffff/000000 ".
      while (column + count < m_columns && at(column + count, row).fg == first.fg &&
             at(column + count, row).bg == first.bg)
        count++;
      std::snprintf(run, sizeof run, "%d:%06x/%06x ", count, static_cast<unsigned>(first.fg),
                    static_cast<unsigned>(first.bg));
      out += run;
      column += count;
    }
    out += '\n';
  }
  return out;
}

}  // namespace qx
