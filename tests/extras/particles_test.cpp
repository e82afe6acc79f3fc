/*
 * Exercises particles one at a time, in batches, as ready-made effects and as serialized records,
 * all in a headless world. Objects made with new belong to the world, and the fixture shuts that
 * world down after each test. Time passes only when a test plays a frame by hand, by sending the
 * step event and then updating the world. Deletion waits for the end of an update, so the tests
 * prove a particle is gone by searching the world by type name, since a pointer kept from before
 * may dangle by then.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/events/EventOut.h"
#include "engine/events/EventStep.h"
#include "engine/extras/Firework.h"
#include "engine/extras/Particle.h"
#include "engine/extras/particles.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/cutRecords.h"
#include "tests/support/display.h"

using qx::Vector;
using qx::WorldManager;

namespace {

// Collects raw pointers that stay good only until an update deletes their objects. The cast is
// unchecked, so pass only the type name of Particle or of a class derived from it.
std::vector<qx::Particle*> particlesOfType(const char* type) {
  std::vector<qx::Particle*> found;
  qx::ObjectList list = WorldManager::getInstance().objectsOfType(type);
  for (qx::ObjectListIterator li(&list); !li.isDone(); li.next())
    found.push_back(static_cast<qx::Particle*>(li.currentObject()));
  return found;
}

// The event goes out before the update, so ageing and trail dropping happen before movement and
// deletion. Step counts restart at 0 on each call.
void step(int count = 1) {
  for (int i = 0; i < count; i++) {
    qx::EventStep e(i);
    qx::GameManager::getInstance().onEvent(&e);
    WorldManager::getInstance().update();
  }
}

class Particles : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(qxtest::startDisplay("headless:true,"), 0); }
  void TearDown() override { WorldManager::getInstance().shutDown(); }
};

}  // namespace

TEST_F(Particles, AParticleIsASpectralTopCircleWithoutAnIdThatAgesAway) {
  qx::Object before;
  auto* p_particle = new qx::Particle(3.5f, 2, 200, 10, 20, 30);
  qx::Object after;
  EXPECT_EQ(after.getId(), before.getId() + 1);  // the particle took no id
  EXPECT_EQ(p_particle->getId(), 0);
  EXPECT_EQ(p_particle->getType(), "Particle");
  EXPECT_EQ(p_particle->getSolidness(), qx::SPECTRAL);
  EXPECT_EQ(p_particle->getAltitude(), 4);
  qx::Shape shape = p_particle->getShape();
  EXPECT_EQ(shape.getType(), qx::CIRCLE);
  EXPECT_EQ(shape.getColor(), qx::CUSTOM);
  EXPECT_FLOAT_EQ(shape.getSize(), 3.5f);
  EXPECT_EQ(shape.getAlpha(), 200);
  EXPECT_EQ(shape.getRed(), 10);
  EXPECT_EQ(shape.getBlue(), 30);

  step();
  // The pointer is still valid here because the age has only gone from 2 to 1. The next step frees
  // the particle, so the check after it searches by type.
  EXPECT_EQ(p_particle->getAge(), 1);
  step();  // age 0: marked, deleted at the end of that update
  EXPECT_TRUE(particlesOfType("Particle").empty());
}

TEST_F(Particles, LeavingTheWorldDeletesAParticle) {
  auto* p_particle = new qx::Particle(2, 100, 255, 255, 0, 0);
  // One move takes x from 79 to 81, past the right edge. The age of 100 far outlasts two steps, so
  // ageing cannot be what removes the particle.
  p_particle->setPosition(Vector(79, 5));
  p_particle->setVelocity(Vector(2, 0));
  step(2);
  EXPECT_TRUE(particlesOfType("Particle").empty());
}

TEST_F(Particles, FireworksFallAndLeaveStillTrails) {
  auto* p_firework = new qx::Firework(4, 9, 100, 0, 200, 50);
  p_firework->setPosition(Vector(40, 5));
  p_firework->setVelocity(Vector(0, -0.5f));
  EXPECT_EQ(p_firework->getType(), "Firework");
  EXPECT_EQ(p_firework->getAcceleration(), Vector(0, 0.01f));
  step(2);
  std::vector<qx::Particle*> trail = particlesOfType("Particle");
  ASSERT_EQ(trail.size(), 2u);  // one dropped each step
  for (qx::Particle* p_dot : trail) {
    EXPECT_FLOAT_EQ(p_dot->getShape().getSize(), 2);
    EXPECT_EQ(p_dot->getShape().getAlpha(), 255);
    EXPECT_EQ(p_dot->getShape().getGreen(), 200);
    EXPECT_TRUE(p_dot->getVelocity().isZero());
  }
  // Integer division makes 9 / 4 equal 2, so the ages are 1 and 2: a dot does not age in the step
  // that drops it. One more step brings the first dot to 0, which keeps the count at two.
  EXPECT_EQ(trail[0]->getAge(), 9 / 4 - 1);  // a quarter of the firework's age, one step older
  EXPECT_EQ(trail[1]->getAge(), 9 / 4);
  EXPECT_EQ(trail[0]->getPosition(), Vector(40, 5));  // where the firework was
  // The second dot is dropped after the firework's first move, and upward means a smaller y.
  EXPECT_LT(trail[1]->getPosition().getY(), 5);
  EXPECT_GT(p_firework->getVelocity().getY(), -0.5f);  // slowed by the pull
  step();
  EXPECT_EQ(particlesOfType("Particle").size(), 2u);  // the first has aged away, a third is new
}

TEST_F(Particles, BatchesRefuseUnknownTypesAndAcceptNothing) {
  qxtest::LogCapture capture;
  EXPECT_EQ(qx::addParticles(0, 0, Vector(5, 5), 0, Vector(), 0, 1, 0, 1, 0, 10, 0, 255, 0, 255, 0,
                             0, 0, qx::PLAIN_PARTICLE),
            0);
  EXPECT_EQ(qx::addParticles(5, 0, Vector(5, 5), 0, Vector(), 0, 1, 0, 1, 0, 10, 0, 255, 0, 255, 0,
                             0, 0, static_cast<qx::ParticleType>(2)),
            -1);
  EXPECT_TRUE(particlesOfType("Particle").empty());
  // The comparison covers the whole log, so it also shows that the empty batch logged nothing.
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"addParticles(): Type 2 not defined."});
}

TEST_F(Particles, SpreadsKeepBlackChannelsBlackAndOpacityInItsRange) {
  std::srand(7);
  // Each spread is a full width centred on its value: size 2 with spread 1 gives 1.5 to 2.5, and
  // age 30 with spread 10 gives 25 to 34. Red may drop by half of 100, from 200 to 150. Green and
  // blue start at 0 and stay there despite the same colour spread.
  ASSERT_EQ(qx::addParticles(400, 0, Vector(40, 12), 4, Vector(1, 0), 0, 2, 1, 0.5f, 0.2f, 30, 10,
                             255, 75, 200, 0, 0, 100, qx::PLAIN_PARTICLE),
            0);
  std::vector<qx::Particle*> made = particlesOfType("Particle");
  ASSERT_EQ(made.size(), 400u);
  int full = 0;
  for (qx::Particle* p : made) {
    qx::Shape s = p->getShape();
    EXPECT_EQ(s.getGreen(), 0);
    EXPECT_EQ(s.getBlue(), 0);
    EXPECT_GE(s.getRed(), 150);
    EXPECT_GE(s.getAlpha(), 218);
    full += s.getAlpha() == 255;
    EXPECT_GE(p->getAge(), 25);
    EXPECT_LE(p->getAge(), 34);
    EXPECT_GE(s.getSize(), 1.5f);
    EXPECT_LE(s.getSize(), 2.5f);
    EXPECT_NEAR(p->getPosition().getX(), 40, 2.0001f);
    EXPECT_NEAR(p->getPosition().getY(), 12, 2.0001f);
    EXPECT_FLOAT_EQ(p->getDirection().getY(), 0);  // no direction spread
    EXPECT_GE(p->getSpeed(), 0.4f - 1e-6f);
    EXPECT_LE(p->getSpeed(), 0.6f + 1e-6f);
  }
  // Opacity is centred on 255, so draws above it are capped there. That makes about 200 of the 400
  // fully opaque, and the limits leave 80 either way for chance.
  EXPECT_GT(full, 120);  // about half are fully opaque
  EXPECT_LT(full, 280);
}

// A zero vector gives the spread no heading to vary, so each particle gets a random unit direction
// instead. About half of the 100 should point left and half up, hence the wide 25 to 75 limits.
TEST_F(Particles, AZeroDirectionIsRandomEvenWithASpread) {
  std::srand(3);
  qx::addParticles(100, 0, Vector(40, 12), 0, Vector(0, 0), 0.5f, 1, 0, 1, 0, 10, 0, 255, 0, 255,
                   255, 255, 0, qx::PLAIN_PARTICLE);
  int left = 0, up = 0;
  for (qx::Particle* p : particlesOfType("Particle")) {
    EXPECT_NEAR(p->getDirection().getMagnitude(), 1, 1e-5f);
    left += p->getDirection().getX() < 0;
    up += p->getDirection().getY() < 0;
  }
  EXPECT_GT(left, 25);
  EXPECT_LT(left, 75);
  EXPECT_GT(up, 25);
  EXPECT_LT(up, 75);
}

TEST_F(Particles, EffectPresets) {
  std::srand(11);
  qx::addParticleEffect(qx::SPARKS, Vector(40, 12), 4, qx::RED);
  std::vector<qx::Particle*> sparks = particlesOfType("Particle");
  ASSERT_EQ(sparks.size(), 200u);
  for (qx::Particle* p : sparks) {
    EXPECT_FLOAT_EQ(p->getShape().getSize(), 6);
    EXPECT_GE(p->getSpeed(), 0.08f - 1e-5f);
    EXPECT_LE(p->getSpeed(), 0.24f + 1e-5f);
    EXPECT_GE(p->getAge(), 30);
    EXPECT_LE(p->getAge(), 89);
    EXPECT_EQ(p->getShape().getRed(), 255);
    EXPECT_EQ(p->getShape().getGreen(), 0);
  }
  WorldManager& world = WorldManager::getInstance();
  // Empties the world between presets so that each count starts from zero. Marking alone removes
  // nothing; the update does the deleting, and it invalidates the pointers gathered earlier,
  // including those in sparks.
  auto clear = [&] {
    world.markForDelete(world.objectsOfType("Particle"));
    world.markForDelete(world.objectsOfType("Firework"));
    world.update();
  };
  clear();

  struct Count {
    qx::ParticleEffect effect;
    const char* type;
    size_t count;
  };
  // The value 9 names no preset and must create nothing. Fireworks are counted under their own
  // type, before any step could make them drop trail particles.
  for (Count c : {Count{qx::SMOKE, "Particle", 40}, Count{qx::RINGS, "Particle", 100},
                  Count{qx::FIREWORKS, "Firework", 8},
                  Count{static_cast<qx::ParticleEffect>(9), "Particle", 0}}) {
    qx::addParticleEffect(c.effect, Vector(40, 12), 2, qx::CUSTOM);
    std::vector<qx::Particle*> made = particlesOfType(c.type);
    EXPECT_EQ(made.size(), c.count) << c.effect;
    if (c.effect == qx::RINGS) {
      for (qx::Particle* p : made) {
        EXPECT_EQ(p->getShape().getRed(), 255);  // the preset's own colour for CUSTOM
        EXPECT_EQ(p->getShape().getGreen(), 20);
        EXPECT_EQ(p->getShape().getBlue(), 147);
      }
    }
    clear();
  }
}

// A particle's record is an object's: cut anywhere, reading it fails and leaves the receiving
// particle as it was from the first attribute cut short on.
TEST_F(Particles, ACutRecordLeavesTheParticleAsItWasFromTheCutOn) {
  qxtest::LogCapture capture;
  // This is a local object, so it is destroyed when the test body ends, before TearDown shuts the
  // world down.
  qx::Particle sender(2, 30, 255, 10, 20, 30);
  qxtest::varyObject(sender);
  sender.setId(70);  // particles take none: a receiver's is 0
  qxtest::checkEveryCut(
      sender, qxtest::objectRecord(),
      [] {
        // Every constructor value differs from the sender's, so an attribute that was read can be
        // told from one left alone. Building the receiver in a function lets a check start from an
        // untouched one.
        auto p_particle = std::make_unique<qx::Particle>(3.0f, 5, 100, 40, 50, 60);
        p_particle->setActive(false);
        return p_particle;
      },
      capture);
}
