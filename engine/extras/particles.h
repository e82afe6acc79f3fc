// Scattering particles: a batch with randomised size, age, opacity, colour, direction, speed
// and position around given values, and four ready-made effects.
#pragma once

#include <cstdint>

#include "engine/display/Color.h"
#include "engine/world/Vector.h"

namespace qx {

enum ParticleType : std::int32_t {
  PLAIN_PARTICLE = 0,
  FIREWORK_PARTICLE = 1,
};

enum ParticleEffect : std::int32_t {
  SMOKE = 0,
  SPARKS = 1,
  RINGS = 2,
  FIREWORKS = 3,
};

// Makes `count` particles around the given values; each spread is the width of a range centred
// on its value. A zero direction gives each particle a random one. The second argument is not
// used. 0, or -1 for an unknown type or a failed allocation (particles made so far remain).
int addParticles(int count, int unused, Vector position, float position_spread, Vector direction,
                 float direction_spread, float size, float size_spread, float speed,
                 float speed_spread, int age, int age_spread, unsigned char opacity,
                 unsigned char opacity_spread, unsigned char r, unsigned char g, unsigned char b,
                 unsigned char color_spread, ParticleType type);

// A batch as addParticles is asked for it: its arguments, in order.
struct ParticleBatch {
  int count;
  Vector position;
  float position_spread;
  Vector direction;
  float direction_spread, size, size_spread, speed, speed_spread;
  int age, age_spread;
  unsigned char opacity, opacity_spread, r, g, b, color_spread;
  ParticleType type;
  // Scattered with a sequence of random numbers of its own that starts from the seed, so that
  // the same batch scatters the same particles wherever and whenever it is made. -1: the seed
  // is drawn from the game's random numbers (randomNumber()) as the batch is made.
  int seed = -1;
};

// The same as the long form, seeded when the batch says so.
int addParticles(const ParticleBatch& batch);

// Hears of every batch asked for through addParticles (and the effects) before it is made, so
// that a copy of the world elsewhere can scatter the same: the batch it hears carries its seed.
// One listener; null for none.
void setParticleListener(void (*p_listener)(const ParticleBatch& batch));

// One of the four effects, scaled by `size`, in a named colour (CUSTOM: the effect's own).
void addParticleEffect(ParticleEffect effect, Vector position, float size, Color color);

}  // namespace qx
