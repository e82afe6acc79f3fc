// A particle that falls under a slight pull and leaves a trail of still, plain particles,
// half its size, one each step.
#pragma once

#include "engine/extras/Particle.h"

namespace qx {

class Firework : public Particle {
 public:
  Firework(float size, int age, unsigned char opacity, unsigned char r, unsigned char g,
           unsigned char b);

  int eventHandler(const Event* p_e) override;

 private:
  unsigned char m_r;
  unsigned char m_g;
  unsigned char m_b;
  int m_start_age;
  float m_size;
};

}  // namespace qx
