// A short-lived coloured dot: a world object drawn only as a small filled circle, drifting with
// its velocity and deleting itself after a number of steps or when it leaves the world.
// Particles take no object ids: every one has id 0.
#pragma once

#include <iosfwd>

#include "engine/world/Object.h"

namespace qx {

class Particle : public Object {
 public:
  Particle(float size, int age, unsigned char opacity, unsigned char r, unsigned char g,
           unsigned char b);
  ~Particle() override;
  Particle(const Particle&) = delete;
  Particle& operator=(const Particle&) = delete;

  int eventHandler(const Event* p_e) override;
  // Only the object's part travels: the age stays behind (each says so in the log).
  int serialize(std::ostream& stream, unsigned attr = 0) override;
  [[nodiscard]] int deserialize(std::istream& stream, unsigned* p_attr = nullptr) override;
  int getAge() const { return m_age; }
  // How many particles there are now.
  static int getCount();

 private:
  int m_age;  // steps left to live
};

}  // namespace qx
