#include "engine/extras/Splash.h"

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventStep.h"
#include "engine/extras/SplashQuorvex.h"
#include "engine/resources/Animation.h"
#include "engine/resources/Sprite.h"
#include "engine/world/WorldManager.h"

namespace qx {

namespace {

const int NAME_WIDTH = 47;
const int NAME_HEIGHT = 8;

// The name leans forward while it slides in.
constexpr char NAME_SLANTED[] =
    "      ___         ___   ___         ___        "
    "     /   / /   / /   / /   / /   / /    \\    / "
    "    /   / /   / /   / /   / /   / /      \\  /  "
    "   /   / /   / /   / /___/ /   / /__      \\/   "
    "  /   / /   / /   / /  \\   |  / /         /\\   "
    " / \\ / /   / /   / /    \\  | / /         /  \\  "
    "/___\\ /___/ /___/ /      \\ |/ /___      /    \\ "
    "     \\                                         ";
// It stands upright once it stops. The last columns stay clear for the emblem, which comes to
// rest over them.
constexpr char NAME_UPRIGHT[] =
    " ___         ___   ___         ___             "
    "/   \\ |   | /   \\ |   \\ |   | |    \\    /      "
    "|   | |   | |   | |   | |   | |     \\  /       "
    "|   | |   | |   | |___/ |   | |__    \\/        "
    "|   | |   | |   | | \\   \\   / |      /\\        "
    "| \\ | |   | |   | |  \\   \\ /  |     /  \\       "
    "\\__\\/ \\___/ \\___/ |   \\   V   |___ /    \\      "
    "    \\                                          ";

static_assert(sizeof(NAME_SLANTED) - 1 == NAME_WIDTH * NAME_HEIGHT);
static_assert(sizeof(NAME_UPRIGHT) - 1 == NAME_WIDTH * NAME_HEIGHT);

// Steps the name slides before it stops.
const int SLIDE_STEPS = 15;
// Steps after the stop at which the name takes itself away: the emblem's whole show.
const int SHOW_STEPS = 75;
// Where the emblem comes to rest, from the name's centre: just past its right end, one row down.
const Vector EMBLEM_OFFSET(24, 1);

}  // namespace

int splash() {
  LogManager& log = LogManager::getInstance();
  log.writeLog(LOG_FEATURE, "splash(): Started.");
  GameManager& game = GameManager::getInstance();
  if (!game.isStarted()) {
    // Worded as log readers expect it, misspelling included.
    log.writeLog("splash(): Error! Cannot run splash screen until game manger is started.");
    return -1;
  }
  new Splash;
  game.run();
  log.writeLog(LOG_FEATURE, "splash(): Finished.");
  return 0;
}

Splash::Splash() : m_countdown(0), m_p_sprite(std::make_unique<Sprite>(2)) {
  m_p_sprite->setWidth(NAME_WIDTH);
  m_p_sprite->setHeight(NAME_HEIGHT);
  m_p_sprite->setColor(GREEN);
  m_p_sprite->addFrame(Frame(NAME_WIDTH, NAME_HEIGHT, NAME_SLANTED));
  m_p_sprite->addFrame(Frame(NAME_WIDTH, NAME_HEIGHT, NAME_UPRIGHT));
  m_p_sprite->setLabel("splash");

  Animation animation;
  animation.setSprite(m_p_sprite.get());
  animation.setSlowdownCount(-1);
  setAnimation(animation);

  setType("Splash");
  setSolidness(SPECTRAL);

  Box view = WorldManager::getInstance().getView();
  float width = getBox().getHorizontal();
  setPosition(Vector(view.getCorner().getX() + view.getHorizontal() + width * 0.5f,
                     view.getCorner().getY() + view.getVertical() * 0.5f));

  // Far enough to pass the view's centre by 11 cells, in half the frame time's count of steps.
  // A frame time under 2 ms would make that no steps at all; such loops take one.
  int steps = Config::getInstance().getFrameTime() / 2;
  if (steps < 1) steps = 1;
  float travel = view.getHorizontal() * 0.5f + width * 0.5f + 11;
  setVelocity(Vector(-travel / static_cast<float>(steps), 0));

  m_countdown = SLIDE_STEPS;
  registerInterest(STEP_EVENT);
  registerInterest(KEYBOARD_EVENT);
}

Splash::~Splash() {
  unregisterInterest(STEP_EVENT);
  unregisterInterest(KEYBOARD_EVENT);
}

bool splashEndsHere(Object* p_o, const Event* p_e, int key_result, int& result) {
  GameManager& game = GameManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  // Something else ended the game (the window was closed, say): leave with it.
  if (game.getGameOver()) {
    world.markForDelete(p_o);
    result = 0;
    return true;
  }
  if (p_e->getType() == KEYBOARD_EVENT) {
    game.setGameOver();
    world.markForDelete(p_o);
    result = key_result;
    return true;
  }
  return false;
}

int Splash::eventHandler(const Event* p_e) {
  int result = 0;
  if (splashEndsHere(this, p_e, 0, result)) return result;
  if (p_e->getType() != STEP_EVENT) return 0;

  m_countdown--;
  if (m_countdown == 0) {
    Animation animation = getAnimation();
    animation.setIndex(1);
    setAnimation(animation);
    setVelocity(Vector(0, 0));
    new SplashQuorvex(getPosition() + EMBLEM_OFFSET);
  }
  if (m_countdown == -SHOW_STEPS) WorldManager::getInstance().markForDelete(this);
  return 1;
}

}  // namespace qx
