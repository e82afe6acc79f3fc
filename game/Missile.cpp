/*
 * Flies a missile from launch to impact. Construction announces the launch and sets the first
 * velocity; after that each step event steers towards the last known pointer position, picks the
 * sprite and counts down to the next puff of the trail, while mouse moves just update that
 * position. Leaving the world, hitting a wall or hitting the target marks the missile for
 * deletion, and its destructor announces the end and leaves the explosion, so these different
 * deaths share one ending.
 */
#include "game/Missile.h"

#include <cmath>

#include "engine/core/GameManager.h"
#include "engine/display/Color.h"
#include "engine/events/EventCollision.h"
#include "engine/events/EventMouse.h"
#include "engine/extras/particles.h"
#include "engine/world/WorldManager.h"
#include "game/EventMissileDestroyed.h"
#include "game/EventMissileFired.h"
#include "game/Explosion.h"
#include "game/LevelClearScreen.h"
#include "game/audio.h"
#include "game/typeNames.h"
#include "game/world.h"

namespace {

// The eight headings, each covering the 45 degrees up to and including its upper bound.
struct Heading {
  double upper;
  const char* sprite;
};
// Must stay in ascending order, since the first bound not below the angle wins. West straddles the
// jump from 180 to -180, so it has the first entry and is also the fallback beyond 157.5.
const Heading HEADINGS[] = {
    {-157.5, "missileWest"},     {-112.5, "missileNorthWest"}, {-67.5, "missileNorth"},
    {-22.5, "missileNorthEast"}, {22.5, "missileEast"},        {67.5, "missileSouthEast"},
    {112.5, "missileSouth"},     {157.5, "missileSouthWest"},
};

// The missile's own degrees: the divisor is 3.1415, as the headings were tuned with it.
const double DEGREES_PER_RADIAN = 180 / 3.1415;

bool isType(const qx::Object* p_o, const std::string& type) {
  return p_o && p_o->getType() == type;
}

}  // namespace

std::string missileSpriteFacing(qx::Vector from, qx::Vector pointer) {
  // For a missile at (40, 20) and a pointer at (40, 10) this is (0, -10), about -90 degrees: above
  // -112.5 but not above -67.5, hence "missileNorth".
  qx::Vector to = pointer - from;
  return missileSpriteForAngle(std::atan2(to.getY(), to.getX()) * DEGREES_PER_RADIAN);
}

qx::Vector launchVelocity(qx::Vector from, qx::Vector target) {
  qx::Vector heading = target - from;
  heading.normalize();
  heading.scale(MISSILE_SPEED);
  return heading;
}

qx::Vector steerTowards(qx::Vector position, qx::Vector velocity, qx::Vector pointer) {
  // Flying straight up at (0, -0.5) with the pointer due right, the blend is (0.1, -0.45);
  // rescaled to length 0.5 it becomes about (0.108, -0.488), a slight turn at unchanged speed.
  qx::Vector d = pointer - position;
  d.normalize();
  // Blended in double precision, as the missile's turning rate was tuned.
  qx::Vector n(static_cast<float>(d.getX() * 0.1 + velocity.getX() * 0.9),
               static_cast<float>(d.getY() * 0.1 + velocity.getY() * 0.9));
  n.normalize();
  n.scale(MISSILE_SPEED);
  return n;
}

std::string missileSpriteForAngle(double degrees) {
  // NaN fails each comparison below and would otherwise end up as west.
  if (std::isnan(degrees)) return "";
  for (const Heading& heading : HEADINGS)
    if (degrees <= heading.upper) return heading.sprite;
  return "missileWest";  // beyond 157.5
}

Missile::Missile(qx::Vector silo_position, qx::Vector target) {
  m_target = qx::Vector(0, 0);
  setPosition(qx::Vector(silo_position.getX(), silo_position.getY() - 3));
  setType(MISSILE_TYPE);
  registerInterest(qx::MOUSE_EVENT);
  registerInterest(qx::STEP_EVENT);
  setSolidness(qx::SOFT);
  m_target = target;
  EventMissileFired fired;
  qx::WorldManager::getInstance().onEvent(&fired);
  m_trail_countdown = TRAIL_STEPS;
  playSound("missileFired");
  setVelocity(launchVelocity(getPosition(), target));
}

Missile::~Missile() {
  EventMissileDestroyed destroyed;
  qx::WorldManager::getInstance().onEvent(&destroyed);
  // The end is announced even when the world is not running; only the explosion is left out then.
  if (!worldRunning()) return;
  auto p_explosion = new Explosion;
  p_explosion->setPosition(getPosition());
}

int Missile::eventHandler(const qx::Event* p_e) {
  const std::string type = p_e->getType();
  if (type == qx::OUT_EVENT) {
    qx::WorldManager::getInstance().markForDelete(this);
    return 1;
  }
  if (type == qx::COLLISION_EVENT) {
    collide(p_e);
    return 1;
  }
  if (type == qx::MOUSE_EVENT) {
    auto p_mouse = static_cast<const qx::EventMouse*>(p_e);
    if (p_mouse->getMouseAction() == qx::MOVED) m_target = p_mouse->getMousePosition();
    return 1;
  }
  if (type == qx::STEP_EVENT) {
    steer();
    turn();
    trail();
    return 1;
  }
  return 0;
}

void Missile::steer() {
  setVelocity(steerTowards(getPosition(), getVelocity(), m_target));
}

void Missile::turn() {
  std::string sprite = missileSpriteFacing(getPosition(), m_target);
  if (!sprite.empty()) setSprite(sprite);
}

void Missile::trail() {
  // From 3 the counter reaches 0 on the third step, so a puff comes every third step.
  if (--m_trail_countdown > 0) return;
  unsigned char r = 0, g = 0, b = 0;
  qx::colorToRGB(qx::WHITE, r, g, b);
  qx::addParticles(4, 1, getPosition(), 0.5f, qx::Vector(0, -1), 0.5f, 6.0f, 1.0f, 0, 0.1f, 30, 5,
                   225, 10, r, g, b, 0, qx::PLAIN_PARTICLE);
  m_trail_countdown = TRAIL_STEPS;
}

void Missile::collide(const qx::Event* p_e) {
  auto p_collision = static_cast<const qx::EventCollision*>(p_e);
  qx::Object* p_1 = p_collision->getObject1();
  qx::Object* p_2 = p_collision->getObject2();
  qx::WorldManager& world = qx::WorldManager::getInstance();
  if (isType(p_1, WALL_TYPE) || isType(p_2, WALL_TYPE)) {
    playSound("hitWall");
    world.markForDelete(this);
    return;
  }
  if (!isType(p_1, TARGET_TYPE) && !isType(p_2, TARGET_TYPE)) return;  // the silo, a laser blast

  playSound("hitTarget");
  // The target goes first, so that it has left the world when this missile's end is told:
  // a silo out of missiles then finds no target to fire its laser.
  qx::Object* p_target = isType(p_1, TARGET_TYPE) ? p_1 : p_2;
  world.markForDelete(p_target);
  world.markForDelete(p_target == p_1 ? p_2 : p_1);
  // With the game already over no clear screen is created, so none can start another level when it
  // goes; the hit still removes both objects.
  if (qx::GameManager::getInstance().getGameOver()) return;
  new LevelClearScreen;
  const qx::Color colours[] = {qx::RED, qx::YELLOW, qx::BLUE, qx::GREEN};
  // The four effects get sizes 4, 3, 2 and 1, from red to green.
  float size = 4;
  for (qx::Color colour : colours) qx::addParticleEffect(qx::SPARKS, getPosition(), size--, colour);
}
