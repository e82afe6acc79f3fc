#include "game/DemoDirector.h"

#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"
#include "engine/extras/ViewObject.h"
#include "engine/world/WorldManager.h"
#include "game/Autopilot.h"
#include "game/GameStart.h"
#include "game/LevelClearScreen.h"
#include "game/LevelManager.h"
#include "game/WinScreen.h"
#include "game/typeNames.h"
#include "game/world.h"

namespace {

// What an ended demo takes off the field: a lost game's clean-up, and whatever screen or blast
// the game was showing at the time.
const std::string* const DEMO_TYPES[] = {&MISSILE_TYPE,    &SILO_TYPE,        &TARGET_TYPE,
                                         &HUD_VIEW_TYPE,   &LEVEL_CLEAR_TYPE, &LASER_BLAST_TYPE,
                                         &WIN_SCREEN_TYPE, &GAME_OVER_TYPE};

}  // namespace

DemoDirector::DemoDirector(bool demo_only, int idle_steps)
    : m_demo_only(demo_only),
      m_idle_steps(idle_steps),
      m_idle(0),
      m_started(false),
      m_restore_pending(false),
      m_p_autopilot(nullptr),
      m_p_banner(nullptr) {
  setType(DEMO_DIRECTOR_TYPE);
  setSolidness(qx::SPECTRAL);
  setVisible(false);
  registerInterest(qx::STEP_EVENT);
  registerInterest(qx::KEYBOARD_EVENT);
  registerInterest(qx::MOUSE_EVENT);
}

int DemoDirector::eventHandler(const qx::Event* p_e) {
  const std::string type = p_e->getType();
  if (type == qx::STEP_EVENT) {
    step();
    return 1;
  }
  if (type == qx::KEYBOARD_EVENT) {
    auto p_key = static_cast<const qx::EventKeyboard*>(p_e);
    playerInput(p_key->getKeyboardAction() == qx::KEY_PRESSED);
    return 1;
  }
  if (type == qx::MOUSE_EVENT) {
    if (m_p_autopilot && m_p_autopilot->isDelivering()) return 0;
    auto p_mouse = static_cast<const qx::EventMouse*>(p_e);
    playerInput(p_mouse->getMouseAction() == qx::CLICKED);
    return 1;
  }
  return 0;
}

void DemoDirector::playerInput(bool pressed) {
  m_idle = 0;
  if (pressed && isPlaying() && !m_demo_only) endDemo();
}

void DemoDirector::step() {
  if (m_restore_pending) {
    restoreStartScreen();
    return;
  }
  auto p_start = static_cast<GameStart*>(firstOfType(GAME_START_TYPE));
  if (m_demo_only) {
    if (!m_started && p_start) startDemo();
    // A lost game ends with the start screen back: the demo is over.
    else if (m_started && p_start)
      qx::GameManager::getInstance().setGameOver(true);
    return;
  }
  if (isPlaying()) {
    // The win screen would end the program; a demo goes back to the start screen instead.
    auto p_win = static_cast<WinScreen*>(firstOfType(WIN_SCREEN_TYPE));
    if (p_win && p_win->getCountdown() <= 2) endDemo();
    if (p_start) forgetDemo();
    return;
  }
  // Idle time counts only on the start screen.
  if (!p_start || firstOfType(SILO_TYPE)) {
    m_idle = 0;
    return;
  }
  if (++m_idle >= m_idle_steps) startDemo();
}

void DemoDirector::startDemo() {
  auto p_start = static_cast<GameStart*>(firstOfType(GAME_START_TYPE));
  if (!p_start) return;
  qx::LogManager::getInstance().writeLog("DemoDirector: the autopilot plays a game");
  m_started = true;
  m_idle = 0;
  p_start->start();
  m_p_autopilot = new Autopilot;
  if (m_demo_only) return;
  m_p_banner = new qx::ViewObject;
  m_p_banner->setBorder(false);
  m_p_banner->setDrawValue(false);
  m_p_banner->setColor(qx::YELLOW);
  // The font's cells hold single-byte characters, so the banner's dash is a plain hyphen.
  m_p_banner->setViewString("DEMO - press any key");
  m_p_banner->setPosition(qx::Vector(static_cast<float>(screenCentre().getX()), 0));
}

void DemoDirector::forgetDemo() {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  if (m_p_autopilot) world.markForDelete(m_p_autopilot);
  if (m_p_banner) world.markForDelete(m_p_banner);
  m_p_autopilot = nullptr;
  m_p_banner = nullptr;
  m_idle = 0;
}

void DemoDirector::endDemo() {
  qx::LogManager::getInstance().writeLog("DemoDirector: the demo ends; back to the start screen");
  qx::WorldManager& world = qx::WorldManager::getInstance();
  forgetDemo();
  for (const std::string* p_type : DEMO_TYPES) {
    qx::ObjectList found = world.objectsOfType(*p_type);
    for (qx::ObjectListIterator li(&found); !li.isDone(); li.next()) {
      qx::Object* p_o = li.currentObject();
      // A pending level-clear screen must not start the next level.
      if (p_o->getType() == LEVEL_CLEAR_TYPE) static_cast<LevelClearScreen*>(p_o)->cancel();
      // Taken out of this frame's remaining events too: the silo must not read this key as Q.
      p_o->setActive(false);
      world.markForDelete(p_o);
    }
  }
  LevelManager::getInstance().reset();
  m_restore_pending = true;
}

void DemoDirector::restoreStartScreen() {
  // A blast or a game-over picture deleted with the demo brings a game-over picture or the
  // start screen along: the picture goes too; the start screen is kept.
  qx::WorldManager& world = qx::WorldManager::getInstance();
  qx::ObjectList pictures = world.objectsOfType(GAME_OVER_TYPE);
  if (!pictures.isEmpty()) {
    world.markForDelete(pictures);
    return;
  }
  m_restore_pending = false;
  qx::DisplayManager::getInstance().setBackgroundColor(qx::BLACK);
  if (!firstOfType(GAME_START_TYPE)) new GameStart;
}
