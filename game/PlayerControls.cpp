/*
 * Pauses and resumes the player's game, changes the sound, and draws the key list, the pause
 * banner and the volume line. Each step event notes whether the player is in a game, and key()
 * checks that note before it pauses. The game manager holds the paused state; this object holds
 * what to show, and draw() combines the two. Sound keys go through changeSound(), which applies,
 * saves and shows the new setting.
 */
#include "game/PlayerControls.h"

#include <cstdio>

#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventStep.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/WorldManager.h"
#include "game/DemoDirector.h"
#include "game/audio.h"
#include "game/typeNames.h"
#include "game/world.h"

namespace {

// P pauses only once the game it started has run this long (half a second): a slow machine can
// let the window system repeat the P that started it, which would pause it at once.
const int P_REPEAT_STEPS = 15;
// About a second and a half at the game's pace.
const int VOLUME_SHOWN_FRAMES = 45;
// While paused the music plays on, quietly.
const float PAUSED_MUSIC_VOLUME = 25;
const char* const PLAY_MUSIC = "coreHum";

// The lines are padded to one width, 37 characters, because each is centred on its own: a shorter
// line would shift sideways and break the columns.
const std::string KEYS[] = {
    "                KEYS                 ", "  Mouse      aim the missiles        ",
    "  Click      fire a missile          ", "  P          play (start screen)     ",
    "  Esc or P   pause, and go on again  ", "  M          sound off and on        ",
    "  - and +    volume down and up      ", "  H or F1    these keys              ",
    "  F11        full screen, and back   ", "  Q          quit                    ",
};
const int KEY_LINES = static_cast<int>(sizeof(KEYS) / sizeof(KEYS[0]));

}  // namespace

// The other constructor runs first and sets the volume before load() is called, so it is set again
// here from the loaded settings.
PlayerControls::PlayerControls(const std::string& folder) : PlayerControls(SoundSettings(folder)) {
  m_settings.load();
  qx::ResourceManager::getInstance().setVolume(static_cast<float>(m_settings.getLoudness()));
}

PlayerControls::PlayerControls(SoundSettings settings) : m_settings(std::move(settings)) {
  setType(PLAYER_CONTROLS_TYPE);
  setSolidness(qx::SPECTRAL);
  setAltitude(qx::MAX_ALTITUDE);
  registerInterest(qx::KEYBOARD_EVENT);
  registerInterest(qx::STEP_EVENT);
  qx::ResourceManager::getInstance().setVolume(static_cast<float>(m_settings.getLoudness()));
}

// The paused state lives in the game manager and would outlast this object, leaving a paused game
// with nobody here to resume it.
PlayerControls::~PlayerControls() {
  qx::GameManager::getInstance().setPaused(false);
}

// A silo in the world means a game is on. It is the player's unless a demo director is playing it;
// with no director the cast gives null, which counts as the player's.
bool PlayerControls::playerPlaying() {
  if (!firstOfType(SILO_TYPE)) return false;
  auto* p_director = dynamic_cast<DemoDirector*>(firstOfType(DEMO_DIRECTOR_TYPE));
  return !p_director || !p_director->isPlaying();
}

int PlayerControls::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() == qx::STEP_EVENT) {
    // A key that starts a game (P on the start screen) is not also taken as a pause: only a
    // game that was on at the frame's step can be paused.
    m_playing_at_step = playerPlaying();
    // Counts steps in a row and falls back to 0 outside a game. P can therefore pause from the
    // 16th step on, while Esc and Pause need not wait.
    m_steps_playing = m_playing_at_step ? m_steps_playing + 1 : 0;
    return 1;
  }
  if (p_e->getType() != qx::KEYBOARD_EVENT) return 0;
  auto p_key = static_cast<const qx::EventKeyboard*>(p_e);
  if (p_key->getKeyboardAction() == qx::KEY_PRESSED) key(p_key->getKey());
  return 1;
}

void PlayerControls::key(qx::Keyboard::Key key) {
  using K = qx::Keyboard::Key;
  const bool paused = qx::GameManager::getInstance().isPaused();
  switch (key) {
    case K::ESCAPE:
    case K::P:
    case K::PAUSE:
      // Resuming is tested first, so it works under no further condition. Pausing needs a game
      // both at the last step and now, since one may have begun or ended in between.
      if (paused) {
        resume();
      } else if (m_playing_at_step && playerPlaying() &&
                 (key != K::P || m_steps_playing > P_REPEAT_STEPS)) {
        pause(false);
      } else if (key == K::ESCAPE) {
        m_showing_keys = false;
      }
      return;
    case K::H:
    case K::F1:
      // In a paused game the first press swaps the banner for the list and the second resumes. In
      // a running game one press pauses and shows the list; on the start screen or in a demo it
      // only switches the list on or off.
      if (paused && m_showing_keys) {
        resume();
      } else if (paused) {
        m_showing_keys = true;
      } else if (m_playing_at_step && playerPlaying()) {
        pause(true);
      } else {
        m_showing_keys = !m_showing_keys;
      }
      return;
    case K::M:
      changeSound(0, true);
      return;
    case K::F11: {
      qx::DisplayManager& display = qx::DisplayManager::getInstance();
      display.setFullScreen(!display.isFullScreen());
      return;
    }
    case K::HYPHEN:
    case K::MINUS:
      changeSound(-10, false);
      return;
    case K::PLUS:
    // The equals key counts as plus, so no Shift is needed where the two share a key.
    case K::EQUAL:
      changeSound(10, false);
      return;
    default:
      // Any other key on the start screen puts the keys away.
      if (!paused) m_showing_keys = false;
      return;
  }
}

void PlayerControls::pause(bool show_keys) {
  qx::GameManager::getInstance().setPaused(true);
  m_showing_keys = show_keys;
  setMusicVolume(PLAY_MUSIC, PAUSED_MUSIC_VOLUME);
  qx::LogManager::getInstance().writeLog("PlayerControls: paused");
}

void PlayerControls::resume() {
  qx::GameManager::getInstance().setPaused(false);
  // Cleared here too, or a list opened during the pause would stay over the running game.
  m_showing_keys = false;
  setMusicVolume(PLAY_MUSIC, 100);
  qx::LogManager::getInstance().writeLog("PlayerControls: going on");
}

// A mute toggle ignores volume_step. Otherwise the step is added to the stored volume even when
// muted: sound off at 50, then plus, asks for 60 with the sound on.
void PlayerControls::changeSound(int volume_step, bool toggle_mute) {
  if (toggle_mute) {
    m_settings.setMuted(!m_settings.isMuted());
  } else {
    // Turning the volume is hearing it again.
    m_settings.setMuted(false);
    m_settings.setVolume(m_settings.getVolume() + volume_step);
  }
  qx::ResourceManager::getInstance().setVolume(static_cast<float>(m_settings.getLoudness()));
  m_settings.save();
  // Another press restarts the 45 frames instead of adding to them.
  m_volume_frames = VOLUME_SHOWN_FRAMES;
  qx::LogManager::getInstance().writeLog("PlayerControls: volume %d%%%s", m_settings.getVolume(),
                                         m_settings.isMuted() ? ", sound off" : "");
}

void PlayerControls::drawLines(const std::string* p_lines, int count, int top,
                               qx::Color colour) const {
  // Text is placed in world cells, so the view's corner is added to keep the lines at the same
  // place in the window wherever the view lies.
  const qx::Box view = qx::WorldManager::getInstance().getView();
  const qx::Vector corner = view.getCorner();
  const float centre = corner.getX() + view.getHorizontal() / 2;
  for (int i = 0; i < count; i++)
    qx::DisplayManager::getInstance().drawText(
        qx::Vector(centre, corner.getY() + static_cast<float>(top + i)), p_lines[i],
        qx::JUSTIFY_CENTER, colour);
}

int PlayerControls::draw() {
  const int rows = qx::DisplayManager::getInstance().getVerticalChars();
  if (m_showing_keys) {
    // On 24 rows the ten lines start at row 7. The list takes the place of the pause banner, so
    // the two never overlap.
    drawLines(KEYS, KEY_LINES, (rows - KEY_LINES) / 2, qx::WHITE);
  } else if (qx::GameManager::getInstance().isPaused()) {
    // The blank rows above and below are as wide as the text with its two spaces on either side,
    // making an even block.
    const std::string banner[] = {std::string(std::string(PAUSE_BANNER).size() + 4, ' '),
                                  std::string("  ") + PAUSE_BANNER + "  ",
                                  std::string(std::string(PAUSE_BANNER).size() + 4, ' ')};
    drawLines(banner, 3, rows / 2 - 1, qx::YELLOW);
  }
  if (m_volume_frames > 0) {
    // Counted in drawn frames, not steps, so the line also runs out while the game is paused.
    m_volume_frames--;
    char text[40];
    if (m_settings.isMuted())
      std::snprintf(text, sizeof text, "  SOUND OFF (M)  ");
    else
      std::snprintf(text, sizeof text, "  VOLUME %d%%  ", m_settings.getVolume());
    const std::string line[] = {text};
    drawLines(line, 1, 1, qx::CYAN);
  }
  return 0;
}
