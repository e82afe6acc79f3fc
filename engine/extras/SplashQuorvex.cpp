#include "engine/extras/SplashQuorvex.h"

#include "engine/core/GameManager.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventStep.h"
#include "engine/extras/Splash.h"
#include "engine/resources/Animation.h"
#include "engine/resources/Sprite.h"
#include "engine/world/WorldManager.h"

namespace qx {

namespace {

const int RISING_WIDTH = 11;
const int RISING_HEIGHT = 7;
const int RESTING_WIDTH = 9;
const int RESTING_HEIGHT = 6;

// The emblem, a star, rising with a trail of sparks: its rays twinkle as the two poses alternate.
constexpr char EMBLEM_RISING[] =
    "  \\  |  /  "
    "   \\ | /   "
    "  --(*)--  "
    "   / | \\   "
    "  /  :  \\  "
    "     :     "
    "     '     ";
constexpr char EMBLEM_RISING_FLICKER[] =
    "     |     "
    "  \\  |  /  "
    " ---(*)--- "
    "  /  |  \\  "
    "     :     "
    "     :     "
    "     .     ";
// At rest beside the name.
constexpr char EMBLEM_RESTING[] =
    " \\  |  / "
    "  \\ | /  "
    " --{O}-- "
    "  / | \\  "
    " /  |  \\ "
    "         ";

static_assert(sizeof(EMBLEM_RISING) - 1 == RISING_WIDTH * RISING_HEIGHT);
static_assert(sizeof(EMBLEM_RISING_FLICKER) - 1 == RISING_WIDTH * RISING_HEIGHT);
static_assert(sizeof(EMBLEM_RESTING) - 1 == RESTING_WIDTH * RESTING_HEIGHT);

// Steps of the climb from below the view to the final row.
const int RISE_STEPS = 30;
// How far below the view the climb starts.
const float START_BELOW_VIEW = 6;
// Steps after the climb's planned end at which the resting picture replaces the flying one,
// and at which the animation ends.
const int REST_AT = -15;
const int END_AT = -45;

}  // namespace

SplashQuorvex::SplashQuorvex(Vector final_position)
    : m_final_position(0, 0), m_countdown(0), m_p_sprite(std::make_unique<Sprite>(2)) {
  m_p_sprite->setWidth(RISING_WIDTH);
  m_p_sprite->setHeight(RISING_HEIGHT);
  m_p_sprite->setColor(BLUE);
  m_p_sprite->addFrame(Frame(RISING_WIDTH, RISING_HEIGHT, EMBLEM_RISING));
  m_p_sprite->addFrame(Frame(RISING_WIDTH, RISING_HEIGHT, EMBLEM_RISING_FLICKER));
  m_p_sprite->setLabel("splash-quorvex");
  m_p_sprite->setSlowdown(2);
  Animation animation;
  animation.setSprite(m_p_sprite.get());
  setAnimation(animation);

  setType("SplashQuorvex");
  setSolidness(SPECTRAL);

  Box view = WorldManager::getInstance().getView();
  setPosition(Vector(final_position.getX(),
                     view.getCorner().getY() + view.getVertical() + START_BELOW_VIEW));
  m_final_position = final_position;
  float climb = getPosition().getY() - final_position.getY();
  setVelocity(Vector(0, -climb / RISE_STEPS));

  m_countdown = RISE_STEPS;
  registerInterest(STEP_EVENT);
  registerInterest(KEYBOARD_EVENT);
}

SplashQuorvex::~SplashQuorvex() {
  unregisterInterest(STEP_EVENT);
  unregisterInterest(KEYBOARD_EVENT);
}

int SplashQuorvex::eventHandler(const Event* p_e) {
  int result = 0;
  if (splashEndsHere(this, p_e, 1, result)) return result;
  if (p_e->getType() != STEP_EVENT) return 0;

  m_countdown--;
  // The climb is checked against the row, not only the count: rounding may leave the emblem a
  // hair short of it after the planned steps, and it then takes one more.
  if (m_countdown <= 0 && getPosition().getY() <= m_final_position.getY())
    setVelocity(Vector(0, 0));
  if (m_countdown == REST_AT) {
    // The resting picture is made and shown before the rising one goes, so the animation never
    // points at a sprite that is gone.
    auto p_resting = std::make_unique<Sprite>(1);
    p_resting->setWidth(RESTING_WIDTH);
    p_resting->setHeight(RESTING_HEIGHT);
    p_resting->setColor(GREEN);
    p_resting->addFrame(Frame(RESTING_WIDTH, RESTING_HEIGHT, EMBLEM_RESTING));
    Animation animation;
    animation.setSprite(p_resting.get());
    setAnimation(animation);
    m_p_sprite = std::move(p_resting);
    // The narrower picture sits one cell further left.
    setPosition(getPosition() - Vector(1, 0));
  }
  if (m_countdown == END_AT) {
    GameManager::getInstance().setGameOver();
    WorldManager::getInstance().markForDelete(this);
  }
  return 1;
}

}  // namespace qx
