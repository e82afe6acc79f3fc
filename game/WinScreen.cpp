/*
 * Runs the end of a won game on a countdown: a step event lowers it, celebrates while enough is
 * left and ends the game at zero. Keyboard events take a path of their own, where Q ends the game
 * at once. The constructor reseeds the random numbers before celebrate() first draws on them, so
 * adding, dropping or reordering a draw changes the whole show that follows.
 */
#include "game/WinScreen.h"

#include "engine/core/GameManager.h"
#include "engine/core/utility.h"
#include "engine/events/EventKeyboard.h"
#include "engine/extras/particles.h"
#include "engine/world/WorldManager.h"
#include "game/Explosion.h"
#include "game/audio.h"
#include "game/typeNames.h"

namespace {

const float EXPLOSION_CHANCE = 0.05f;
const float FIREWORK_CHANCE = 0.075f;
// celebrate() picks from these with a literal 7, so a colour added or removed needs that number
// changed too.
const qx::Color FIREWORK_COLOURS[] = {qx::RED,  qx::YELLOW,  qx::BLUE, qx::GREEN,
                                      qx::CYAN, qx::MAGENTA, qx::WHITE};

bool chance(float probability) {
  // For a probability of 0.05, a draw of 1638 (0.04999) passes and 1639 (0.05002) does not.
  return static_cast<float>(qx::randomNumber()) / 32767 < probability;
}

}  // namespace

WinScreen::WinScreen() {
  setSprite("winScreen");
  setType(WIN_SCREEN_TYPE);
  setLocation(qx::CENTER_CENTER);
  setSolidness(qx::SPECTRAL);
  registerInterest(qx::STEP_EVENT);
  registerInterest(qx::KEYBOARD_EVENT);
  m_countdown = WIN_SCREEN_STEPS;
  // A new run of random numbers for the celebration, started from the game's own numbers rather
  // than the clock, so that a replayed game celebrates as the game did.
  qx::seedRandom(static_cast<unsigned>(qx::randomNumber()));
  playSound("cheering");
}

WinScreen::~WinScreen() = default;

int WinScreen::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() == qx::KEYBOARD_EVENT) {
    if (static_cast<const qx::EventKeyboard*>(p_e)->getKey() == qx::Keyboard::Q)
      qx::GameManager::getInstance().setGameOver(true);
    return 1;
  }
  if (p_e->getType() == qx::STEP_EVENT) {
    // Lowered before it is tested: the first step sees 263, the 164th sees 100 and still
    // celebrates, and the next sees 99 and does not.
    if (--m_countdown >= CELEBRATION_UNTIL) celebrate();
    if (m_countdown <= 0) qx::GameManager::getInstance().setGameOver(true);
  }
  return 0;
}

int WinScreen::draw() {
  return Object::draw();
}

void WinScreen::celebrate() {
  qx::Box boundary = qx::WorldManager::getInstance().getBoundary();
  int x0 = static_cast<int>(boundary.getCorner().getX());
  int y0 = static_cast<int>(boundary.getCorner().getY());
  int w = static_cast<int>(boundary.getHorizontal() + static_cast<float>(x0)) - x0;
  int h = static_cast<int>(boundary.getVertical() + static_cast<float>(y0)) - y0;
  // An empty boundary would make the remainders below divide by zero.
  if (w <= 0 || h <= 0) return;

  if (chance(EXPLOSION_CHANCE)) {
    int x = qx::randomNumber() % w + x0;
    int y = qx::randomNumber() % h + y0;
    auto p_explosion = new Explosion;
    p_explosion->setPosition(qx::Vector(static_cast<float>(x), static_cast<float>(y)));
  }
  if (chance(FIREWORK_CHANCE)) {
    int fx = qx::randomNumber() % w + x0;
    int fy = qx::randomNumber() % h + y0;
    // One burst is four effects at the same point, passing 4 down to 1, each with its own sound
    // and its own colour draw.
    for (int n = 4; n >= 1; n--) {
      playSound("firework");
      qx::Color colour = FIREWORK_COLOURS[qx::randomNumber() % 7];
      qx::addParticleEffect(qx::SPARKS, qx::Vector(static_cast<float>(fx), static_cast<float>(fy)),
                            static_cast<float>(n), colour);
    }
  }
}
