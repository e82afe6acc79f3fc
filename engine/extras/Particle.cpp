/*
 * Implements a world object that counts down its own steps and marks itself for deletion when the
 * count runs out or an out event arrives. The constructor dresses it through one shared template
 * shape, and a file-wide counter, raised by the constructor and lowered by the destructor, gives
 * the number now alive.
 */
#include "engine/extras/Particle.h"

#include "engine/core/LogManager.h"
#include "engine/events/Event.h"
#include "engine/world/WorldManager.h"

namespace qx {

namespace {
int g_count = 0;

// Every particle's picture starts as a copy of this one, rather than a new Shape, whose
// construction consults the display and the configuration.
Shape& templateShape() {
  static Shape shape;
  return shape;
}
}  // namespace

Particle::Particle(float size, int age, unsigned char opacity, unsigned char r, unsigned char g,
                   unsigned char b)
    : m_age(age) {
  setSolidness(SPECTRAL);
  setType("Particle");
  setAltitude(MAX_ALTITUDE);
  goWithoutId();
  // The template keeps the last particle's values, so colour, type, size and alpha are all set
  // again before it is used.
  Shape& shape = templateShape();
  shape.setColor(r, g, b);
  shape.setType(CIRCLE);
  shape.setSize(size);
  shape.setAlpha(opacity);
  setShape(shape);
  registerInterest(STEP_EVENT);
  g_count++;
}

Particle::~Particle() {
  g_count--;
}

int Particle::getCount() {
  return g_count;
}

int Particle::eventHandler(const Event* p_e) {
  if (p_e->getType() == STEP_EVENT) {
    // The count drops before the test: an age of 3 ends on the third step, an age of 1 or less on
    // the first.
    if (--m_age <= 0) WorldManager::getInstance().markForDelete(this);
    return 1;
  }
  if (p_e->getType() == OUT_EVENT) {
    WorldManager::getInstance().markForDelete(this);
    return 1;
  }
  return 0;
}

int Particle::serialize(std::ostream& stream, unsigned attr) {
  LogManager::getInstance().writeLog(
      1, "Particle::serialize(): Warning!  Particles attributes are not serialized.");
  return Object::serialize(stream, attr);
}

int Particle::deserialize(std::istream& stream, unsigned* p_attr) {
  LogManager::getInstance().writeLog(
      1, "Particle::deserialize(): Warning!  Cannot deserialize particles.");
  return Object::deserialize(stream, p_attr);
}

}  // namespace qx
