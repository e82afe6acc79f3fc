#include "engine/display/DisplayManager.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/VideoMode.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/LogManager.h"
#include "engine/core/platform.h"
#include "engine/core/platformTerminal.h"
#include "engine/display/CharacterBatch.h"
#include "engine/display/CharacterCanvas.h"
#include "engine/display/PngFile.h"
#include "engine/display/TerminalScreen.h"
#include "engine/display/WindowPicture.h"
#include "engine/world/WorldManager.h"

namespace qx {

namespace {

// A polygon (window pixels) as the cells see it: a mark of its size in the cell of its centre.
void markPolygon(CellPicture& cells, sf::Vector2f centre, const sf::Vector2f* p_corners, int count,
                 sf::Color colour) {
  float left = centre.x, right = centre.x, top = centre.y, bottom = centre.y;
  for (int i = 0; i < count; i++) {
    left = std::min(left, p_corners[i].x);
    right = std::max(right, p_corners[i].x);
    top = std::min(top, p_corners[i].y);
    bottom = std::max(bottom, p_corners[i].y);
  }
  const float cell_w = cellWidth(), cell_h = cellHeight();
  if (cell_w <= 0 || cell_h <= 0) return;
  const float cells_covered = (right - left) * (bottom - top) / (cell_w * cell_h);
  cells.mark(static_cast<int>(std::floor(centre.x / cell_w)),
             static_cast<int>(std::floor(centre.y / cell_h)), cells_covered, colour.a,
             (static_cast<std::uint32_t>(colour.r) << 16) |
                 (static_cast<std::uint32_t>(colour.g) << 8) | colour.b);
}

}  // namespace

// Characters and shapes are composed on the CPU (canvas) until something is drawn into the
// window directly (or a character is turned); after that, for the rest of the frame, they go to
// the window in batches (batch) over what it holds. Small frames go to the window in batches
// from the start. A frame composed whole is put straight into the window through picture (whose
// memory the canvas composes in) when the window system allows it; otherwise, and for frames
// drawn into the window, the window's own drawing shows it.
struct DisplayManager::Drawing {
  sf::Font font;
  std::unique_ptr<sf::Text> p_text;
  sf::Color background_color{0, 0, 0, 255};
  CharacterCanvas canvas;
  CharacterBatch batch;
  WindowPicture picture;
  std::vector<std::uint8_t> saved;  // a frame being saved, kept for the next
};

// The terminal's side: what it was sent last, and where the picture stands in it.
struct DisplayManager::Terminal {
  TerminalScreen screen;
  int column = 0;  // the picture's top-left cell in the terminal
  int row = 0;
  bool fits = true;
  bool looked = false;  // the terminal's size has been asked since it last changed
};

DisplayManager::DisplayManager()
    : m_window_horizontal_pixels(0),
      m_window_vertical_pixels(0),
      m_window_horizontal_chars(0),
      m_window_vertical_chars(0),
      m_headless(false),
      m_p_drawing(std::make_unique<Drawing>()) {
  setType("DisplayManager");
}

DisplayManager::~DisplayManager() = default;

DisplayManager& DisplayManager::getInstance() {
  static DisplayManager instance;
  return instance;
}

bool DisplayManager::windowSystemAvailable() {
  return qx::windowSystemAvailable();
}

bool DisplayManager::terminalAvailable() {
  return qx::terminalAvailable();
}

int DisplayManager::startUp() {
  if (isStarted()) {
    logger().writeLog("%s::startup(): Warning! %s already started.", getType().c_str(),
                      getType().c_str());
    return -1;
  }
  const Config& config = Config::getInstance();
  m_window_horizontal_pixels = config.getWindowHorizontalPixels();
  m_window_vertical_pixels = config.getWindowVerticalPixels();
  m_window_horizontal_chars = config.getWindowHorizontalChars();
  m_window_vertical_chars = config.getWindowVerticalChars();
  m_headless = config.getHeadless();
  m_failure.clear();

  m_terminal = !m_headless && config.getTerminal();
  m_p_drawing->background_color =
      colorToSFML(static_cast<Color>(config.getWindowBackgroundColor()));
  if (m_headless) {
    logger().writeLog(LOG_PROGRESS, "DisplayManager::startUp(): no graphics in headless mode.");
  } else if (m_terminal) {
    if (!startTerminal()) return -1;
  } else {
    // SFML ends the program when it cannot reach the window system; find out first.
    if (!windowSystemAvailable()) {
      logger().writeLog("DisplayManager::startUp(): Unable to allocate window!");
      m_failure = "no display could be reached for the window";
      return -1;
    }
    sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    logger().writeLog(LOG_DETAIL, "DisplayManager::startUp(): window resolution (%d, %d) pixels.",
                      static_cast<int>(desktop.width), static_cast<int>(desktop.height));
    if (m_window_horizontal_pixels == 0)
      m_window_horizontal_pixels = static_cast<int>(desktop.width);
    if (m_window_vertical_pixels == 0) m_window_vertical_pixels = static_cast<int>(desktop.height);

    // SFML 2.5 has no separate window state: full screen is one more style bit.
    m_style = static_cast<sf::Uint32>(config.getWindowStyle()) & ~sf::Uint32(sf::Style::Fullscreen);
    m_full_screen =
        config.getWindowState() == 1 || (config.getWindowStyle() & sf::Style::Fullscreen) != 0;
    if (!openWindow()) {
      logger().writeLog("DisplayManager::startUp(): Unable to allocate window!");
      m_failure = "the window could not be opened";
      return -1;
    }

    std::string font_file = config.getFontFile();
    if (!m_p_drawing->font.loadFromFile(font_file)) {
      logger().writeLog("DisplayManager::startUp(): Error! Unable to open font from file '%s'.",
                        font_file.c_str());
      m_failure = "the font file '" + font_file + "' could not be loaded";
      // No empty window is left standing for a game that cannot draw.
      m_p_window.reset();
      return -1;
    }
    m_p_drawing->p_text = std::make_unique<sf::Text>("", m_p_drawing->font, 30);
    m_p_drawing->p_text->setFont(m_p_drawing->font);
    m_p_drawing->p_text->setStyle(sf::Text::Bold);
    m_p_drawing->p_text->setCharacterSize(
        static_cast<unsigned>(config.getFontScale() * std::min(cellWidth(), cellHeight())));

    m_p_drawing->batch.setup(&m_p_drawing->font, m_p_drawing->p_text->getCharacterSize(),
                             cellWidth(), cellHeight(), m_window_horizontal_chars,
                             m_window_vertical_chars);
    setUpPicture();
  }
  m_cells.resize(m_window_horizontal_chars, m_window_vertical_chars, backgroundRgb());
  m_shown_cells = m_cells;
  Manager::startUp();
  logger().writeLog(LOG_DETAIL, "DisplayManager::startUp(): successfully started.");
  return 0;
}

bool DisplayManager::startTerminal() {
  // Pixels only place what is not a character (particles, shapes) in its cells: the
  // configuration's, or a cell of 16 x 32 where it leaves them to the screen.
  if (m_window_horizontal_pixels == 0) m_window_horizontal_pixels = 16 * m_window_horizontal_chars;
  if (m_window_vertical_pixels == 0) m_window_vertical_pixels = 32 * m_window_vertical_chars;
  const char* p_colorterm = std::getenv("COLORTERM");
  m_p_terminal = std::make_unique<Terminal>();
  m_p_terminal->screen = TerminalScreen(colourDepthFor(p_colorterm, terminalColours()));
  // The alternate screen and the hidden cursor as the terminal's terminfo entry has them (where
  // it has them all); the mouse reports, which terminfo does not name, as xterm's.
  std::string take_over = TerminalScreen::takeOver(), give_back = TerminalScreen::giveBack();
  const std::string smcup = terminalString("smcup"), rmcup = terminalString("rmcup");
  const std::string civis = terminalString("civis"), cnorm = terminalString("cnorm");
  if (!smcup.empty() && !rmcup.empty() && !civis.empty() && !cnorm.empty() &&
      smcup.find('$') == std::string::npos && rmcup.find('$') == std::string::npos) {
    take_over = TerminalScreen::takeOver(smcup, civis);
    give_back = TerminalScreen::giveBack(cnorm, rmcup);
  }
  // Lines on standard error go to the log meanwhile, not over the picture.
  if (!takeTerminal(take_over, give_back, LogManager::getInstance().getFileName())) {
    logger().writeLog("DisplayManager::startUp(): Error! No terminal to show the game in.");
    m_failure = "there is no terminal to show the game in";
    m_p_terminal.reset();
    return false;
  }
  logger().writeLog(LOG_DETAIL, "DisplayManager::startUp(): shown in the terminal.");
  return true;
}

int DisplayManager::getTerminalColumn() const {
  return m_p_terminal ? m_p_terminal->column : 0;
}

int DisplayManager::getTerminalRow() const {
  return m_p_terminal ? m_p_terminal->row : 0;
}

std::uint32_t DisplayManager::backgroundRgb() const {
  const sf::Color& c = m_p_drawing->background_color;
  return (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

void DisplayManager::presentToTerminal() {
  Terminal& t = *m_p_terminal;
  if (terminalResized() || !t.looked) {
    t.looked = true;
    int columns = 0, rows = 0;
    if (!terminalSize(&columns, &rows)) {
      columns = m_window_horizontal_chars;
      rows = m_window_vertical_chars;
    }
    t.fits = columns >= m_window_horizontal_chars && rows >= m_window_vertical_chars;
    t.column = t.fits ? (columns - m_window_horizontal_chars) / 2 : 0;
    t.row = t.fits ? (rows - m_window_vertical_chars) / 2 : 0;
    t.screen.setOrigin(t.column, t.row);
    t.screen.forget();
    if (!t.fits)
      writeTerminal(TerminalScreen::notice("make the terminal at least " +
                                               std::to_string(m_window_horizontal_chars) + " x " +
                                               std::to_string(m_window_vertical_chars),
                                           columns, rows));
  }
  if (t.fits) writeTerminal(t.screen.update(m_cells));
}

void DisplayManager::shutDown() {
  if (m_p_terminal) releaseTerminal();
  m_p_terminal.reset();
  m_terminal = false;
  m_p_drawing->canvas.setup(nullptr, 0, 0, 0, 0, 0);
  m_p_drawing->picture.close();
  if (m_p_window) m_p_window->close();
  m_p_window.reset();
  m_p_drawing->p_text.reset();
  m_p_drawing->batch.setup(nullptr, 0, 0, 0, 0, 0);
  Manager::shutDown();
  logger().writeLog(LOG_DETAIL, "DisplayManager::shutDown(): successfully stopped.");
}

bool DisplayManager::openWindow() {
  const Config& config = Config::getInstance();
  const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
  sf::VideoMode mode(static_cast<unsigned>(m_window_horizontal_pixels),
                     static_cast<unsigned>(m_window_vertical_pixels), 32);
  if (m_full_screen) {
    mode = sf::VideoMode(desktop.width, desktop.height, 32);
  } else if (mode.width > desktop.width || mode.height > desktop.height) {
    // A screen smaller than the picture gets a window as large as the picture scaled to fit.
    const float scale =
        std::min(static_cast<float>(desktop.width) / static_cast<float>(mode.width),
                 static_cast<float>(desktop.height) / static_cast<float>(mode.height));
    mode.width = std::max(1u, static_cast<unsigned>(static_cast<float>(mode.width) * scale));
    mode.height = std::max(1u, static_cast<unsigned>(static_cast<float>(mode.height) * scale));
    logger().writeLog(LOG_PROGRESS,
                      "DisplayManager: the screen (%u x %u) is smaller than the picture; the "
                      "window is %u x %u.",
                      desktop.width, desktop.height, mode.width, mode.height);
  }
  const sf::Uint32 style = m_full_screen ? sf::Uint32(sf::Style::Fullscreen) : m_style;
  m_fitted_width = m_fitted_height = 0;
  if (m_p_window)
    m_p_window->create(mode, sf::String(config.getWindowTitle(), std::locale()), style);
  else
    m_p_window = std::make_unique<sf::RenderWindow>(
        mode, sf::String(config.getWindowTitle(), std::locale()), style);
  if (!m_p_window->isOpen()) {
    m_p_window.reset();
    return false;
  }
  // SFML centres a new window's top on the screen's width, not its height: on a wide screen
  // the window's bottom would hang off it.
  if (!m_full_screen)
    m_p_window->setPosition(
        sf::Vector2i((static_cast<int>(desktop.width) - static_cast<int>(mode.width)) / 2,
                     (static_cast<int>(desktop.height) - static_cast<int>(mode.height)) / 2));
  m_p_window->setMouseCursorVisible(config.getShowMouse());
  m_p_window->setVerticalSyncEnabled(true);
  m_p_window->setKeyRepeatEnabled(m_key_repeat);
  fitToWindow();
  return true;
}

void DisplayManager::setUpPicture() {
  Drawing& d = *m_p_drawing;
  d.picture.close();
  const sf::Vector2u size = m_p_window->getSize();
  if (!m_scaled && static_cast<int>(size.x) == m_window_horizontal_pixels &&
      static_cast<int>(size.y) == m_window_vertical_pixels &&
      d.picture.open(m_p_window->getSystemHandle(), m_window_horizontal_pixels,
                     m_window_vertical_pixels))
    logger().writeLog(LOG_DETAIL,
                      "DisplayManager::startUp(): composed frames go straight to the window.");
  d.canvas.setup(&d.font, d.p_text->getCharacterSize(), cellWidth(), cellHeight(),
                 m_window_horizontal_pixels, m_window_vertical_pixels, &d.picture);
  d.canvas.clear(d.background_color);
  d.canvas.setSmooth(m_scaled);
  m_direct = false;
  m_window_drawn = true;
}

void DisplayManager::fitToWindow() {
  if (!m_p_window) return;
  const sf::Vector2u size = m_p_window->getSize();
  const float width = static_cast<float>(m_window_horizontal_pixels);
  const float height = static_cast<float>(m_window_vertical_pixels);
  if (size.x == 0 || size.y == 0 || width <= 0 || height <= 0) return;
  // The window's word that it was configured comes for moves too: only a new size is news.
  if (size.x == m_fitted_width && size.y == m_fitted_height) return;
  m_fitted_width = size.x;
  m_fitted_height = size.y;
  const float scale =
      std::min(static_cast<float>(size.x) / width, static_cast<float>(size.y) / height);
  const float shown_x = width * scale / static_cast<float>(size.x);
  const float shown_y = height * scale / static_cast<float>(size.y);
  sf::View view(sf::FloatRect(0, 0, width, height));
  view.setViewport(sf::FloatRect((1 - shown_x) / 2, (1 - shown_y) / 2, shown_x, shown_y));
  m_p_window->setView(view);
  const bool scaled = static_cast<int>(size.x) != m_window_horizontal_pixels ||
                      static_cast<int>(size.y) != m_window_vertical_pixels;
  const bool changed = scaled != m_scaled;
  m_scaled = scaled;
  if (changed) {
    logger().writeLog(LOG_DETAIL, "DisplayManager: the picture is shown at %.3f of its size.",
                      static_cast<double>(scale));
    // Scaled, the picture goes through the window's drawing whole, from the canvas's own
    // memory; at its size again, straight to the window.
    if (m_p_drawing->p_text) setUpPicture();
  }
  m_p_drawing->canvas.setSmooth(scaled);
  // The bands around the picture, and the picture's first frame at its new size, are drawn whole.
  m_p_window->clear(m_p_drawing->background_color);
  m_window_drawn = true;
}

int DisplayManager::setFullScreen(bool full) {
  if (!canDraw(true)) return -1;
  if (full == m_full_screen) return 0;
  m_full_screen = full;
  if (!openWindow()) {
    logger().writeLog(
        "DisplayManager::setFullScreen(): Error! The window could not be made again.");
    return -1;
  }
  setUpPicture();
  logger().writeLog(LOG_PROGRESS, "DisplayManager: %s.", full ? "full screen" : "back in a window");
  return 0;
}

void DisplayManager::setKeyRepeat(bool on) {
  m_key_repeat = on;
  if (m_p_window) m_p_window->setKeyRepeatEnabled(on);
}

sf::Vector2f DisplayManager::windowToPicture(int x, int y) const {
  if (!m_p_window) return sf::Vector2f(static_cast<float>(x), static_cast<float>(y));
  return m_p_window->mapPixelToCoords(sf::Vector2i(x, y));
}

int DisplayManager::getComposeFrom() const {
  if (m_compose_from >= 0) return m_compose_from;
  return m_p_drawing->picture.isOpen() ? 0 : DEFAULT_COMPOSE_FROM;
}

sf::Color DisplayManager::getBackgroundColor() const {
  return m_p_drawing->background_color;
}

const sf::Font& DisplayManager::getFont() const {
  return m_p_drawing->font;
}

unsigned int DisplayManager::getCharacterSize() const {
  return m_p_drawing->p_text ? m_p_drawing->p_text->getCharacterSize() : 0;
}

bool DisplayManager::canDraw(bool report) const {
  if (!isStarted()) {
    if (report) logger().writeLog("%s not started!", getType().c_str());
    return false;
  }
  return !m_headless && (m_p_window || m_terminal);
}

int DisplayManager::drawCharacter(Vector world_pos, char ch, Color color, float angle) {
  if (m_headless) return -1;
  unsigned char r = 0, g = 0, b = 0;
  colorToRGB(color, r, g, b);
  return drawCharacter(world_pos, ch, r, g, b, angle);
}

int DisplayManager::drawCharacter(Vector world_pos, char ch, unsigned char r, unsigned char g,
                                  unsigned char b, float angle) {
  if (!canDraw(true)) return -1;
  const Vector view = worldToView(world_pos);
  if (keepsCells())
    m_cells.set(static_cast<int>(std::floor(view.getX())),
                static_cast<int>(std::floor(view.getY())), ch,
                (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b);
  if (m_terminal) return 0;
  Vector pixel = spacesToPixels(view);
  sf::Vector2f at(pixel.getX(), pixel.getY());
  // Turned characters are left to the window's own rasterizer, whose edges a CPU picture
  // would not reproduce to the pixel.
  if (angle != 0 && !m_direct) drawDirectly();
  m_items++;
  if (m_direct)
    m_p_drawing->batch.add(at, ch, sf::Color(r, g, b, 255), m_p_drawing->background_color, angle);
  else
    m_p_drawing->canvas.add(at, ch, sf::Color(r, g, b, 255), m_p_drawing->background_color);
  return 0;
}

int DisplayManager::drawText(Vector world_pos, std::string text, Justification justification,
                             Color color) {
  if (!isStarted()) {
    logger().writeLog("%s not started!", getType().c_str());
    return -1;
  }
  if (m_headless) return -1;
  int length = static_cast<int>(text.size());
  float x = world_pos.getX();
  if (justification == JUSTIFY_CENTER) x -= static_cast<float>(length / 2);
  if (justification == JUSTIFY_RIGHT) x -= static_cast<float>(length);
  unsigned char r = 0, g = 0, b = 0;
  colorToRGB(color, r, g, b);
  for (int i = 0; i < length; i++)
    drawCharacter(Vector(x + static_cast<float>(i), world_pos.getY()), text[i], r, g, b, 0);
  return 0;
}

void DisplayManager::flush() {
  if (!m_p_window) return;
  if (m_direct)
    m_p_drawing->batch.flush(*m_p_window);
  else
    m_p_drawing->canvas.draw(*m_p_window);
}

sf::RenderWindow* DisplayManager::drawDirectly() {
  if (!m_p_window) return nullptr;
  flush();
  // From here on this frame, characters are drawn into the window over what it holds.
  m_direct = true;
  m_p_drawing->batch.taint();
  return m_p_window.get();
}

int DisplayManager::presentFrame() {
  if (!canDraw(true)) return -1;
  if (m_terminal) presentToTerminal();
  if (keepsCells()) {
    std::swap(m_shown_cells, m_cells);
    m_cells.clear(backgroundRgb());
  }
  if (m_terminal) {
    m_items = 0;
    return 0;
  }
  // The picture goes straight to the window only at its own size (as SFML knows the window's
  // size, and as the window system told the picture's own connection).
  if (!m_direct && !m_scaled && m_p_drawing->picture.isOpen() && m_p_window->isOpen() &&
      m_p_drawing->picture.fitsWindow()) {
    // What the window's own drawing last showed must reach the window before the picture.
    if (m_window_drawn && m_p_window->setActive(true)) m_p_drawing->picture.waitForWindowDrawing();
    m_p_drawing->canvas.put(m_p_drawing->picture.takeExposed() || m_window_drawn);
    m_window_drawn = false;
  } else {
    flush();
    m_p_window->display();
    m_window_drawn = true;
  }
  // A frame of a few characters costs less drawn straight into the window than composed and
  // handed over whole; the next frame goes the way this one's size suggests. The composed
  // picture covers the whole window, so only a frame drawn into directly needs it cleared.
  m_direct = m_items < getComposeFrom();
  m_items = 0;
  // A scaled picture leaves bands of the window around it, which the window's drawing clears.
  if (m_direct || m_scaled) m_p_window->clear(m_p_drawing->background_color);
  m_p_drawing->batch.cleared(m_p_drawing->background_color);
  m_p_drawing->canvas.clear(m_p_drawing->background_color);
  return 0;
}

int DisplayManager::saveFrame(const std::string& file) {
  std::vector<std::uint8_t>& rgba = m_p_drawing->saved;
  unsigned width = 0, height = 0;
  if (grabFrame(rgba, width, height) != 0) return -1;
  std::string extension = file.size() >= 4 ? file.substr(file.size() - 4) : "";
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // PNG, the common case (a recorded game), through the quick writer; other formats as SFML
  // writes them.
  bool saved = false;
  if (extension == ".png") {
    saved = writePngFile(file, rgba.data(), width, height);
  } else {
    sf::Image picture;
    picture.create(width, height, rgba.data());
    saved = picture.saveToFile(file);
  }
  if (!saved) {
    logger().writeLog("DisplayManager::saveFrame(): Error! Could not write %s.", file.c_str());
    return -1;
  }
  return 0;
}

int DisplayManager::grabFrame(std::vector<std::uint8_t>& rgba, unsigned& width, unsigned& height) {
  if (!canDraw(true) || m_terminal) return -1;
  CharacterCanvas& canvas = m_p_drawing->canvas;
  const sf::Vector2u size = m_p_window->getSize();
  if (!m_direct && canvas.isReady() && static_cast<int>(size.x) == canvas.getWidth() &&
      static_cast<int>(size.y) == canvas.getHeight()) {
    // A frame composed whole is in memory already, the very picture the window is given: it is
    // copied from there, without asking the window for it back.
    rgba.resize(static_cast<size_t>(size.x) * size.y * 4);
    if (canvas.copyPicture(rgba.data())) {
      width = size.x;
      height = size.y;
      return 0;
    }
  }
  flush();
  sf::Texture texture;
  if (!texture.create(size.x, size.y)) {
    logger().writeLog("DisplayManager::grabFrame(): Error! No texture of %u x %u pixels.", size.x,
                      size.y);
    return -1;
  }
  texture.update(*m_p_window);
  const sf::Image picture = texture.copyToImage();
  width = picture.getSize().x;
  height = picture.getSize().y;
  const std::uint8_t* p_pixels = picture.getPixelsPtr();
  rgba.assign(p_pixels, p_pixels + static_cast<size_t>(width) * height * 4);
  return 0;
}

bool DisplayManager::setBackgroundColor(Color color) {
  if (m_headless) return false;
  m_p_drawing->background_color = colorToSFML(color);
  return true;
}

int DisplayManager::drawPolygon(sf::Vector2f centre, const sf::Vector2f* p_corners, int count,
                                sf::Color colour) {
  if (!canDraw(true)) return -1;
  if (keepsCells()) markPolygon(m_cells, centre, p_corners, count, colour);
  if (m_terminal) return 0;
  m_items++;
  if (m_direct)
    m_p_drawing->batch.addPolygon(centre, p_corners, count, colour);
  else
    m_p_drawing->canvas.addPolygon(p_corners, count, colour);
  return 0;
}

int DisplayManager::draw(const sf::Drawable& drawable) {
  if (!canDraw(true) || m_terminal) return -1;
  drawDirectly();
  m_p_window->draw(drawable);
  return 0;
}

float cellWidth() {
  const DisplayManager& dm = DisplayManager::getInstance();
  return static_cast<float>(dm.getHorizontalPixels()) / static_cast<float>(dm.getHorizontalChars());
}

float cellHeight() {
  const DisplayManager& dm = DisplayManager::getInstance();
  return static_cast<float>(dm.getVerticalPixels()) / static_cast<float>(dm.getVerticalChars());
}

Vector spacesToPixels(Vector spaces) {
  Vector pixels(spaces.getX() * cellWidth(), spaces.getY() * cellHeight());
  LogManager::getInstance().writeLog(LOG_CELLS,
                                     "spacesToPixels(int): spaces (%.2f,%.2f) = pixels (%.2f,%.2f)",
                                     spaces.getX(), spaces.getY(), pixels.getX(), pixels.getY());
  return pixels;
}

Vector pixelsToSpaces(Vector pixels) {
  Vector spaces(pixels.getX() / cellWidth(), pixels.getY() / cellHeight());
  LogManager::getInstance().writeLog(LOG_CELLS,
                                     "pixelsToSpaces(): pixels (%.2f,%.2f) = spaces (%.2f,%.2f)",
                                     pixels.getX(), pixels.getY(), spaces.getX(), spaces.getY());
  return spaces;
}

}  // namespace qx
