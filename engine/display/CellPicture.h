// The picture as the cells show it: for every cell of the grid its character and its colours.
// The display manager composes it every frame, whatever shows it: a window draws the cells'
// glyphs in pixels, a terminal writes the cells that changed. Things that are not characters
// (particles, shapes) leave a character of their size in the cells they cover.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

// Colours as 0xRRGGBB.
struct Cell {
  char ch = ' ';
  std::uint32_t fg = 0xFFFFFF;
  std::uint32_t bg = 0;
  bool operator==(const Cell& other) const = default;
};

class CellPicture {
 public:
  // `columns` by `rows` blank cells on `background` (no cells for a size of 0 or less).
  void resize(int columns, int rows, std::uint32_t background);
  int getColumns() const { return m_columns; }
  int getRows() const { return m_rows; }
  // Every cell blank on `background`.
  void clear(std::uint32_t background);
  std::uint32_t getBackground() const { return m_background; }

  // A character in a cell, over the picture's background; outside the grid nothing happens.
  void set(int column, int row, char ch, std::uint32_t fg);
  // Something that is not a character, covering about `cells` cells around a cell, `opacity`
  // from 0 to 255: '.' for a speck, '*' and 'o' for larger ones, '#' for a cell it fills,
  // in its colour blended by its opacity over the background. It never hides a character
  // drawn before it in a cell that it only partly covers.
  void mark(int column, int row, float cells, int opacity, std::uint32_t colour);

  // The cell, or a blank one outside the grid.
  const Cell& at(int column, int row) const;
  const std::vector<Cell>& cells() const { return m_cells; }
  // The picture as text, to save and compare: "cells COLUMNS ROWS", the rows' characters, then
  // each row's colours as runs of "COUNT:FOREGROUND/BACKGROUND" in hexadecimal.
  std::string text() const;
  bool operator==(const CellPicture& other) const = default;

 private:
  int m_columns = 0;
  int m_rows = 0;
  std::uint32_t m_background = 0;
  std::vector<Cell> m_cells;
  std::vector<bool> m_lettered;  // a character was set in the cell this frame
};

}  // namespace qx
