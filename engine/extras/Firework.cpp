/*
 * Falls by a small constant acceleration and, on every step event, leaves a new Particle in its
 * own colour where it is.
 */
#include "engine/extras/Firework.h"

#include "engine/events/Event.h"

namespace qx {

Firework::Firework(float size, int age, unsigned char opacity, unsigned char r, unsigned char g,
                   unsigned char b)
    : Particle(size, age, opacity, r, g, b),
      m_r(r),
      m_g(g),
      m_b(b),
      m_start_age(age),
      m_size(size) {
  setType("Firework");
  setAcceleration(Vector(0, 0.01f));
}

int Firework::eventHandler(const Event* p_e) {
  int result = Particle::eventHandler(p_e);
  if (p_e->getType() != STEP_EVENT) return result;
  // Integer division: a starting age of 30 gives the trail 7, one under 4 gives it 0.
  auto* p_trail = new Particle(m_size * 0.5f, m_start_age / 4, 255, m_r, m_g, m_b);
  p_trail->setPosition(getPosition());
  return 1;
}

}  // namespace qx
