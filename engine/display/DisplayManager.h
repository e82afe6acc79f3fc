// Owns the game's one window and draws everything the player sees as a grid of text
// characters: the window has a fixed number of character columns and rows (cells), and every
// drawing request comes down to one character, in one colour, at one world position. In
// headless mode there is no window and every drawing operation fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Manager.h"
#include "engine/display/CellPicture.h"
#include "engine/display/Color.h"
#include "engine/world/Vector.h"

// The window's own types, for games that draw into it themselves: include SFML's headers to
// use them.
namespace sf {
class Color;
class Drawable;
class Font;
class RenderWindow;
template <typename T>
class Vector2;
typedef Vector2<float> Vector2f;
}  // namespace sf

namespace qx {

// Below about this many characters a frame is cheaper drawn into the window in batches than
// composed, when a composed picture has to go through the window's own drawing.
const int DEFAULT_COMPOSE_FROM = 600;

enum Justification : std::int32_t {
  JUSTIFY_LEFT = 0,    // the first character at the position
  JUSTIFY_CENTER = 1,  // centred on the position
  JUSTIFY_RIGHT = 2,   // the last character one cell left of the position
};

class DisplayManager : public Manager {
 public:
  static DisplayManager& getInstance();
  ~DisplayManager() override;
  DisplayManager(const DisplayManager&) = delete;
  DisplayManager& operator=(const DisplayManager&) = delete;

  // Opens the window with the configured size, style, title and font. 0, or -1 on failure.
  [[nodiscard]] int startUp() override;
  void shutDown() override;
  // Whether the window system answers, so that a window could be opened at all (a program
  // started without a display is told so before it tries).
  static bool windowSystemAvailable();
  // Whether the program runs in a text terminal (its standard input and output), where the
  // configuration's display: terminal shows the game.
  static bool terminalAvailable();

  // Draws one character at a world position over a one-cell background rectangle. 0 when
  // drawn; -1 when not started, headless or without a window.
  int drawCharacter(Vector world_pos, char ch, Color color, float angle = 0);
  int drawCharacter(Vector world_pos, char ch, unsigned char r, unsigned char g, unsigned char b,
                    float angle = 0);
  // Draws a string on one row, aligned on the position.
  int drawText(Vector world_pos, std::string text, Justification justification, Color color);

  // Shows what was drawn since the last call and clears the window for the next frame.
  int presentFrame();
  // Draws what was composed so far into the window (to read the picture back, for instance).
  void flush();

  // Saves what the window holds now (everything drawn so far) as an image file; the format
  // follows the file's extension (.png). 0, or -1 (logged) without a window or when it cannot
  // be written. Called before the frame is shown, it saves the frame about to be shown.
  int saveFrame(const std::string& file);
  // Takes what the window holds now, as saveFrame() saves it, into `rgba`: width x height
  // pixels, four bytes each (red, green, blue, alpha), row after row. `rgba` is resized to fit
  // and keeps its memory, so that a buffer taken again costs no allocation. A frame composed
  // whole is copied from memory; any other is read back from the window, which costs much more.
  // 0, or -1 (logged) without a window.
  int grabFrame(std::vector<std::uint8_t>& rgba, unsigned& width, unsigned& height);
  // Takes effect from the next clear; false in headless mode.
  bool setBackgroundColor(Color color);
  sf::Color getBackgroundColor() const;

  int getHorizontalChars() const { return m_window_horizontal_chars; }
  int getVerticalChars() const { return m_window_vertical_chars; }
  int getHorizontalPixels() const { return m_window_horizontal_pixels; }
  int getVerticalPixels() const { return m_window_vertical_pixels; }
  // The window (none before start-up, headless or after shut-down), to read its events and
  // state; nothing is drawn.
  sf::RenderWindow* getWindow() const { return m_p_window.get(); }
  // The window, for drawing into it directly (or reading back what this frame holds so far):
  // what was composed so far is drawn into it first, and characters drawn later in the frame
  // cover what is drawn into it, backgrounds included. draw() does the same for one drawable.
  sf::RenderWindow* drawDirectly();
  // Whether there is a window to draw into (without drawing what is queued).
  bool hasWindow() const { return m_p_window != nullptr; }
  // Draws something other than a character after everything drawn so far.
  int draw(const sf::Drawable& drawable);
  // Draws a filled convex polygon given in window pixels, in its place among the characters.
  int drawPolygon(sf::Vector2f centre, const sf::Vector2f* p_corners, int count, sf::Color colour);
  const sf::Font& getFont() const;
  // Frames with at least this many characters and shapes are composed on the CPU and handed to
  // the window as one picture; smaller ones are drawn into the window in batches. Both give the
  // same picture. 0 composes every frame. A negative number (the default) chooses: every frame
  // when composed frames go straight to the window (they then cost less at any size), else
  // from DEFAULT_COMPOSE_FROM. Takes effect from the next frame.
  void setComposeFrom(int items) { m_compose_from = items; }
  // The number in effect.
  int getComposeFrom() const;
  // The character size of the glyphs, in pixels.
  unsigned int getCharacterSize() const;
  // The picture keeps its size in pixels (the configuration's) whatever the window's: a window
  // of another size (resized by the player, full screen, or made smaller to fit a small screen)
  // shows it scaled to the largest size that fits, centred, with the background colour around
  // it. Called when the window's size changes (the input manager passes the window's word on).
  void fitToWindow();
  // Full screen, the picture scaled onto the whole screen, or back to a window. The window is
  // made again. 0, or -1 (logged) without a window or when it cannot be made.
  int setFullScreen(bool full);
  bool isFullScreen() const { return m_full_screen; }
  // Whether the picture is shown at another size than its own.
  bool isScaled() const { return m_scaled; }
  // A point of the window, in the window's pixels (as the window system gives the mouse), in
  // the picture's pixels: the same point unless the picture is scaled.
  sf::Vector2<float> windowToPicture(int x, int y) const;
  // Key repeat in the window, kept when the window is made again.
  void setKeyRepeat(bool on);

  // Why the last start-up failed, in a few words for the player; empty when it did not.
  const std::string& getStartUpFailure() const { return m_failure; }

  // Shown in the text terminal the program runs in (the configuration's display: terminal)
  // instead of a window: every cell a character in its colours, particles and shapes as
  // characters of their size, only what changed written each frame. There is no window then.
  bool isTerminal() const { return m_terminal; }
  // Where the picture's top-left cell stands in the terminal (0 from its top-left): a larger
  // terminal shows the picture in its middle.
  int getTerminalColumn() const;
  int getTerminalRow() const;
  // The frame as cells: as drawn so far (at a step, the frame drawn last, about to be shown),
  // and as last shown. A terminal always has them; a window only while they are kept (they
  // cost a window's frames a little more: a frame of fireworks about 7 %).
  const CellPicture& getCells() const { return m_cells; }
  const CellPicture& getShownCells() const { return m_shown_cells; }
  void keepCells(bool keep = true) { m_keep_cells = keep; }
  bool keepsCells() const { return m_terminal || m_keep_cells; }

 private:
  DisplayManager();
  bool canDraw(bool report) const;
  // Makes the window (again) at the size the picture, the screen and full screen call for.
  bool openWindow();
  // The composed picture's memory for the window as it now is.
  void setUpPicture();
  // Takes the terminal; false (with why in m_failure) when there is none to take.
  bool startTerminal();
  // Shows the frame's cells in the terminal: what changed, or a notice when it is too small.
  void presentToTerminal();
  std::uint32_t backgroundRgb() const;
  std::unique_ptr<sf::RenderWindow> m_p_window;
  int m_window_horizontal_pixels;
  int m_window_vertical_pixels;
  int m_window_horizontal_chars;
  int m_window_vertical_chars;
  bool m_headless;
  std::string m_failure;
  // The font, the glyphs' text, the background colour and the two ways of drawing a frame
  // (DisplayManager.cpp says how they share the work).
  struct Drawing;
  std::unique_ptr<Drawing> m_p_drawing;
  // m_window_drawn: the window shows what its own drawing showed last, so the next picture put
  // must be put whole. m_direct: this frame goes to the window in batches.
  bool m_window_drawn = true;
  bool m_direct = false;
  int m_items = 0;  // characters and shapes drawn in this frame
  int m_compose_from = -1;
  std::uint32_t m_style = 0;  // the window's style when not full screen
  bool m_full_screen = false;
  bool m_scaled = false;
  bool m_key_repeat = true;
  // The window's size when the picture was last fitted to it.
  unsigned m_fitted_width = 0;
  unsigned m_fitted_height = 0;
  // The frame's cells as they are drawn, and as they were last shown.
  CellPicture m_cells;
  CellPicture m_shown_cells;
  bool m_terminal = false;
  bool m_keep_cells = false;
  struct Terminal;
  std::unique_ptr<Terminal> m_p_terminal;
};

// The size of a cell in pixels: the window's pixels divided by its cells.
float cellWidth();
float cellHeight();

// View positions in cells to window pixels, and back.
Vector spacesToPixels(Vector spaces);
Vector pixelsToSpaces(Vector pixels);

}  // namespace qx
