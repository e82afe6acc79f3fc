/*
 * Turns a request for a batch of particles into Particle and Firework objects, each varied at
 * random around the values asked for. The long form of addParticles and the ready-made effects
 * both end in the form that takes a ParticleBatch, which settles the seed, tells the listener and
 * then calls scatter. Scattering draws from a generator started at that seed, so the order and
 * number of its draws are part of what a seed means: a draw added, dropped or moved gives other
 * particles for the same batch.
 */
#include "engine/extras/particles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/core/LogManager.h"
#include "engine/core/utility.h"
#include "engine/extras/Firework.h"
#include "engine/extras/Particle.h"

namespace qx {

namespace {

// The random numbers a batch is scattered with: a sequence of its own, which nothing else in the
// program draws from, so that the same seed scatters the same particles wherever it is replayed.
class Dice {
 public:
  explicit Dice(int seed) : m_state(static_cast<std::uint32_t>(seed)) {}
  // 0 to 32767, as randomNumber().
  int next() {
    // Unsigned arithmetic wraps, so the state runs on modulo 2^32, and only bits 16 to 30 are
    // given out. Seed 1 makes the state 1103527590, and the first number is 16838.
    m_state = m_state * 1103515245u + 12345u;
    return static_cast<int>((m_state >> 16) & 0x7fffu);
  }

 private:
  std::uint32_t m_state;
};

// A value spread uniformly over [-spread/2, spread/2] around `value`.
float spreadFloat(Dice& dice, float value, float spread) {
  // A draw of 0 gives the low end and one of 32767 the high end: value 6 with spread 2 lies
  // between 5 and 7.
  return value + static_cast<float>(dice.next()) / 32767.0f * spread - spread * 0.5f;
}

unsigned char clampByte(int value) {
  return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

void (*g_p_particle_listener)(const ParticleBatch&) = nullptr;

// Makes the batch's particles.
int scatter(const ParticleBatch& batch) {
  Dice dice(batch.seed);
  // These names bind to the fields by position, so a field added to ParticleBatch, or moved in it,
  // has to be added or moved here as well.
  [[maybe_unused]] const auto& [count, position, position_spread, direction, direction_spread, size,
                                size_spread, speed, speed_spread, age, age_spread, opacity,
                                opacity_spread, r, g, b, color_spread, type, seed] = batch;
  for (int i = 0; i < count; i++) {
    unsigned char this_opacity = opacity;
    // A spread of zero takes no draw, here and below, and must not reach the remainder, which
    // would divide by zero. Opacity 128 with spread 50 gets an offset of -25 to 24, so 103 to 152;
    // the sum is an int until it is clamped, since a byte would wrap.
    if (opacity_spread != 0)
      this_opacity = clampByte(opacity + dice.next() % opacity_spread - opacity_spread / 2);
    int this_age = age;
    if (age_spread != 0) this_age = age + dice.next() % age_spread - age_spread / 2;
    float this_size = size;
    if (size_spread != 0) this_size = spreadFloat(dice, size, size_spread);
    unsigned char rgb[3] = {r, g, b};
    if (color_spread != 0) {
      // One offset serves all three channels, so the colour gets lighter or darker as a whole, and
      // a channel at 0 stays there. With 255, 69, 0 and an offset of -100 the result is 155, 0, 0.
      int offset = dice.next() % color_spread - color_spread / 2;
      for (unsigned char& channel : rgb) {
        if (channel != 0) channel = clampByte(channel + offset);
      }
    }

    Particle* p_particle = nullptr;
    if (type == PLAIN_PARTICLE) {
      p_particle =
          new (std::nothrow) Particle(this_size, this_age, this_opacity, rgb[0], rgb[1], rgb[2]);
    } else if (type == FIREWORK_PARTICLE) {
      p_particle =
          new (std::nothrow) Firework(this_size, this_age, this_opacity, rgb[0], rgb[1], rgb[2]);
    } else {
      // The type is looked at once per particle, so a batch of no particles returns 0 whatever its
      // type.
      LogManager::getInstance().writeLog("addParticles(): Type %d not defined.",
                                         static_cast<int>(type));
      return -1;
    }
    if (!p_particle) {
      LogManager::getInstance().writeLog("addParticles(): Error!  Unable to create new Particle!");
      return -1;
    }

    float dx, dy;
    // Without a direction each component is the difference of two draws: from -1 to 1, more often
    // near 0. The direction spread plays no part then.
    if (direction.getX() == 0 && direction.getY() == 0) {
      dx = static_cast<float>(dice.next() - dice.next()) / 32767.0f;
      dy = static_cast<float>(dice.next() - dice.next()) / 32767.0f;
    } else {
      dx = direction.getX();
      dy = direction.getY();
      if (direction_spread != 0) {
        dx = spreadFloat(dice, dx, direction_spread);
        dy = spreadFloat(dice, dy, direction_spread);
      }
    }
    // Normalising first leaves the direction only its heading; the length comes from the speed
    // alone.
    Vector velocity(dx, dy);
    velocity.normalize();
    velocity.scale(speed_spread != 0 ? spreadFloat(dice, speed, speed_spread) : speed);

    Vector where = position;
    if (position_spread != 0) {
      float x = spreadFloat(dice, where.getX(), position_spread);
      float y = spreadFloat(dice, where.getY(), position_spread);
      where = Vector(x, y);
    }
    p_particle->setPosition(where);
    p_particle->setVelocity(velocity);
  }
  return 0;
}

}  // namespace

void setParticleListener(void (*p_listener)(const ParticleBatch& batch)) {
  g_p_particle_listener = p_listener;
}

int addParticles(int count, int, Vector position, float position_spread, Vector direction,
                 float direction_spread, float size, float size_spread, float speed,
                 float speed_spread, int age, int age_spread, unsigned char opacity,
                 unsigned char opacity_spread, unsigned char r, unsigned char g, unsigned char b,
                 unsigned char color_spread, ParticleType type) {
  // The seed is left out, so it takes its default of -1 and is drawn in the call below.
  return addParticles(ParticleBatch{count, position, position_spread, direction, direction_spread,
                                    size, size_spread, speed, speed_spread, age, age_spread,
                                    opacity, opacity_spread, r, g, b, color_spread, type});
}

int addParticles(const ParticleBatch& asked) {
  ParticleBatch batch = asked;
  // One number of the game's for the whole batch, however many particles it scatters: the
  // batch can then be scattered alike elsewhere (a watcher's copy), and what the game draws
  // next does not depend on the size of a batch.
  if (batch.seed < 0) batch.seed = randomNumber();
  // The listener is told before scattering, with the seed already settled, and so hears even of a
  // batch that scatter then gives up on.
  if (g_p_particle_listener != nullptr) g_p_particle_listener(batch);
  return scatter(batch);
}

void addParticleEffect(ParticleEffect effect, Vector position, float size, Color color) {
  struct Preset {
    float count, direction_x, direction_y, direction_spread, size, size_spread, speed, speed_spread,
        age, age_spread;
    unsigned char opacity, opacity_spread, color_spread;
    ParticleType type;
    unsigned char r, g, b;  // for CUSTOM
  };
  float s = size;
  float spark_speed = (0.25f * s + 1) * 0.08f;
  float firework_speed = (s / 3 + 1) * 0.1f;
  // Indexed by the effect's number, so the rows must stay in the order of ParticleEffect.
  const Preset presets[] = {
      {20 * s, 0, -1, 0.15f * s, 5 * s / 1.5f, 0.15f * s, 0.2f, 0.05f, 20 * s, 5 * s, 128, 50, 50,
       PLAIN_PARTICLE, 128, 128, 128},
      {50 * s, 0, 0, 0, 1.5f * s, 0, spark_speed, spark_speed, 15 * s, 15 * s, 255, 75, 0,
       PLAIN_PARTICLE, 255, 69, 0},
      {50 * s, 0, 0, 0, 2.5f * s, 0, spark_speed, 0, 10 * s, 0, 255, 75, 0, PLAIN_PARTICLE, 255, 20,
       147},
      {4 * s, 0, -1, 1.5f, 2 * s, 0, firework_speed, firework_speed, 20 * s, 20 * s, 255, 75, 255,
       FIREWORK_PARTICLE, 255, 69, 0},
  };
  if (effect < SMOKE || effect > FIREWORKS) return;  // a batch of none
  const Preset& p = presets[effect];
  unsigned char r = p.r, g = p.g, b = p.b;
  if (color != CUSTOM) colorToRGB(color, r, g, b);
  // Counts and ages lose their fraction here: FIREWORKS of size 0.2 asks for 4 * 0.2 = 0.8
  // particles, which is none.
  addParticles(static_cast<int>(p.count), 0, position, 0, Vector(p.direction_x, p.direction_y),
               p.direction_spread, p.size, p.size_spread, p.speed, p.speed_spread,
               static_cast<int>(p.age), static_cast<int>(p.age_spread), p.opacity, p.opacity_spread,
               r, g, b, p.color_spread, p.type);
}

}  // namespace qx
