/*
 * Checks that a world digest depends on state alone and that two digests can be compared into a
 * readable message. The tests build a fresh world with startWorld(), fill it with objects or
 * particles, take a digestWorld(), change something and take another. The digests are then
 * compared whole, field by field or through firstDifference(). A digest holds plain values, so it
 * can still be compared after its objects are gone, but then firstDifference() can give only an
 * id, since type and place are looked up in the live world.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/extras/Particle.h"
#include "engine/resources/Animation.h"
#include "engine/resources/Sprite.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "engine/world/worldHash.h"
#include "tests/support/world.h"

using qx::digestWorld;
using qx::firstDifference;
using qx::Vector;
using qx::WorldDigest;

namespace {

// Two sprites of one size, so that switching between them changes only the label.
struct Sprites {
  qx::Sprite walker{3};
  qx::Sprite runner{3};
  Sprites() {
    for (qx::Sprite* p : {&walker, &runner}) {
      p->setWidth(2);
      p->setHeight(1);
      p->setSlowdown(4);
      for (const char* picture : {"ab", "cd", "ef"}) p->addFrame(qx::Frame(2, 1, picture));
    }
    // With frames, size and slowdown alike, the "sprite" row further down passes only if the label
    // goes into the hash.
    walker.setLabel("walker");
    runner.setLabel("runner");
  }
};

// An object with something set in every attribute the digest reads.
void shape(qx::Object& o, qx::Sprite& sprite) {
  // Values are chosen to differ from what the rows of the attribute test set later: altitude 3
  // goes to 1, speed 0.5 to 0.75, direction (1, 0) to (0, 1).
  o.setType("Walker");
  o.setPosition(Vector(4, 0));
  o.setVelocity(Vector(0.5f, 0));
  o.setAcceleration(Vector(0.25f, 0));
  o.setAltitude(3);
  o.setSolidness(qx::SOFT);
  qx::Animation animation;
  animation.setSprite(&sprite);
  // Has to follow setSprite(), which goes back to frame 0. Starting at frame 1 lets the "frame
  // index" row move to 2.
  animation.setIndex(1);
  o.setAnimation(animation);
}

// Edits a copy of the object's animation and puts it back. The false keeps the box out of it, so a
// row that swaps or drops the sprite does not change the box as well and pass for the wrong
// reason.
void setAnimation(qx::Object& o, const std::function<void(qx::Animation&)>& change) {
  qx::Animation animation = o.getAnimation();
  change(animation);
  o.setAnimation(animation, false);
}

// The particle is on the heap and belongs to the caller, so a test can end it with delete and
// digest the world without it.
qx::Particle* newParticle(Vector where) {
  auto* p = new qx::Particle(0.5f, 30, 255, 200, 100, 50);
  p->setPosition(where);
  return p;
}

// Keeps the digest's own order, so comparing the result with a list checks the sorting as well as
// the ids.
std::vector<int> idsOf(const WorldDigest& digest) {
  std::vector<int> ids;
  for (const qx::ObjectDigest& o : digest.objects) ids.push_back(o.id);
  return ids;
}

}  // namespace

TEST(WorldHash, AnUnchangedWorldDigestsTheSameAndNoAddressGoesIn) {
  qxtest::startWorld();
  // Declared before the objects that point to its sprites, and so destroyed after them.
  Sprites sprites;
  qx::Object a;
  qx::Object b;
  shape(a, sprites.walker);
  shape(b, sprites.walker);
  b.setActive(false);
  WorldDigest first = digestWorld();
  EXPECT_EQ(digestWorld(), first);
  EXPECT_EQ(firstDifference(first, digestWorld()), "");
  ASSERT_EQ(first.objects.size(), 2u);  // the inactive one too
  // The same state at another address, under the same id, hashes the same.
  b.setActive(true);
  // Activity and id both go into the hash, so both must be made equal before a and b can match;
  // everything else came from the same shape() call.
  b.setId(a.getId());
  EXPECT_EQ(qx::objectStateHash(a), qx::objectStateHash(b));
}

TEST(WorldHash, EachAttributeChangesTheObjectsStateAndTheWorldsHash) {
  qxtest::startWorld();
  struct Change {
    const char* name;
    std::function<void(qx::Object&, Sprites&)> apply;
  };
  // Each row alters one thing and must move the hash by itself. "slowdown limit" never touches the
  // object: it changes the sprite, which shows that the hash reads through the object's animation.
  const std::vector<Change> changes = {
      {"position", [](qx::Object& o, Sprites&) { o.setPosition(Vector(4.5f, 0)); }},
      // Equal to 0 as a float, but not in its bits (setPosition() keeps a position equal to its
      // own).
      {"acceleration, zero's sign",
       [](qx::Object& o, Sprites&) { o.setAcceleration(Vector(0.25f, -0.0f)); }},
      {"speed", [](qx::Object& o, Sprites&) { o.setSpeed(0.75f); }},
      {"direction", [](qx::Object& o, Sprites&) { o.setDirection(Vector(0, 1)); }},
      {"acceleration", [](qx::Object& o, Sprites&) { o.setAcceleration(Vector(0, 0.25f)); }},
      {"altitude", [](qx::Object& o, Sprites&) { o.setAltitude(1); }},
      {"solidness", [](qx::Object& o, Sprites&) { o.setSolidness(qx::SPECTRAL); }},
      {"visibility", [](qx::Object& o, Sprites&) { o.setVisible(false); }},
      {"activity", [](qx::Object& o, Sprites&) { o.setActive(false); }},
      {"box corner",
       [](qx::Object& o, Sprites&) { o.setBox(qx::Box(Vector(-1.5f, -0.5f), 2, 1)); }},
      {"box size", [](qx::Object& o, Sprites&) { o.setBox(qx::Box(Vector(-1, -0.5f), 2, 3)); }},
      {"type", [](qx::Object& o, Sprites&) { o.setType("Runner"); }},
      {"id", [](qx::Object& o, Sprites&) { o.setId(o.getId() + 1); }},
      {"frame index",
       [](qx::Object& o, Sprites&) { setAnimation(o, [](qx::Animation& a) { a.setIndex(2); }); }},
      {"slowdown count",
       [](qx::Object& o, Sprites&) {
         setAnimation(o, [](qx::Animation& a) { a.setSlowdownCount(-1); });
       }},
      {"slowdown limit", [](qx::Object&, Sprites& s) { s.walker.setSlowdown(5); }},
      {"sprite",
       [](qx::Object& o, Sprites& s) {
         setAnimation(o, [&s](qx::Animation& a) {
           a.setSprite(&s.runner);
           // Binding the runner went back to frame 0. Without this the index would change along
           // with the label and hide a label that is not hashed.
           a.setIndex(1);
         });
       }},
      {"no sprite",
       [](qx::Object& o, Sprites&) {
         setAnimation(o, [](qx::Animation& a) {
           a.setSprite(nullptr);
           a.setIndex(1);  // setSprite() starts again from frame 0: only the sprite goes
         });
       }},
  };
  for (const Change& change : changes) {
    Sprites sprites;
    // Made first, so it has the lower id and is objects[0] in both digests. The "id" row raises
    // the other object's id by one, which keeps that order. Both objects die at the end of the
    // pass, so each row sees exactly two.
    qx::Object neighbour;
    qx::Object o;
    shape(o, sprites.walker);
    // The box is the sprite's, an exact one, so the box rows change one number each.
    o.setBox(qx::Box(Vector(-1, -0.5f), 2, 1));
    const std::uint32_t before = qx::objectStateHash(o);
    const WorldDigest world_before = digestWorld();
    change.apply(o, sprites);
    EXPECT_NE(qx::objectStateHash(o), before) << change.name;
    const WorldDigest world_after = digestWorld();
    EXPECT_NE(world_after.hash, world_before.hash) << change.name;
    ASSERT_EQ(world_after.objects.size(), 2u) << change.name;
    EXPECT_EQ(world_after.objects[0], world_before.objects[0]) << change.name << ": neighbour";
  }
}

TEST(WorldHash, ObjectsComeByIdWhateverOrderTheyWereMadeIn) {
  qxtest::startWorld();
  // The digest is taken before the local vector destroys its objects, so the second call starts
  // from an empty world again.
  auto build = [](const std::vector<int>& ids) {
    std::vector<std::unique_ptr<qx::Object>> objects;
    for (int id : ids) {
      objects.push_back(std::make_unique<qx::Object>());
      objects.back()->setId(id);
      objects.back()->setPosition(Vector(static_cast<float>(id), 1));
      if (id == 10) objects.back()->setActive(false);  // listed after the active ones
    }
    return digestWorld();
  };
  // The two calls differ in creation order only, as each position follows from the id. Object 10
  // is inactive yet must still come first.
  const WorldDigest forwards = build({30, 10, 20});
  const WorldDigest backwards = build({20, 10, 30});
  EXPECT_EQ(idsOf(forwards), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(backwards, forwards);
}

TEST(WorldHash, ParticlesAreCountedAndFoldedAndHelpersLeftOut) {
  qxtest::startWorld();
  qx::Object wall;
  wall.setType("Wall");
  const WorldDigest bare = digestWorld();
  ASSERT_EQ(bare.particles, 0);

  // A helper without an id, as a recorder or a mirror is, leaves no trace, whatever it does.
  qx::Object helper;
  helper.setType("FrameRecorder");
  // Id 0 is what excludes it. The helper lives to the end of the test, so the later comparisons
  // with bare hold with it present.
  helper.setId(0);
  EXPECT_EQ(digestWorld(), bare);
  helper.setPosition(Vector(9, 9));
  EXPECT_EQ(digestWorld(), bare);

  qx::Particle* p_first = newParticle(Vector(10, 5));
  qx::Particle* p_second = newParticle(Vector(11, 5));
  const WorldDigest two = digestWorld();
  EXPECT_EQ(two.particles, 2);
  EXPECT_EQ(two.objects, bare.objects);
  EXPECT_NE(two.hash, bare.hash);

  p_second->setPosition(Vector(11, 6));
  const WorldDigest moved = digestWorld();
  EXPECT_NE(moved.particle_state, two.particle_state);
  EXPECT_NE(moved.hash, two.hash);
  // The count is 2 on both sides, so only the folded state can tell them apart.
  EXPECT_EQ(firstDifference(two, moved), "the particles differ");

  p_second->setPosition(Vector(11, 5));
  // Moving the particle back restores the whole digest: the fold depends on present state, not on
  // how it was reached.
  EXPECT_EQ(digestWorld(), two);
  delete p_first;
  EXPECT_EQ(firstDifference(two, digestWorld()), "1 particle, expected 2");
  delete p_second;
  EXPECT_EQ(digestWorld(), bare);
}

TEST(WorldHash, FirstDifferenceNamesTheLowestIdFromTheLiveWorld) {
  qxtest::startWorld();
  qx::Object missile;
  missile.setType("Missile");
  missile.setPosition(Vector(40.5f, 12));
  // On the heap so that it can be removed midway, while the objects with ids 1 and 3 stay.
  auto* p_wall = new qx::Object;
  p_wall->setType("Wall");
  qx::Object silo;
  silo.setType("MissileSilo");
  ASSERT_EQ(idsOf(digestWorld()), (std::vector<int>{1, 2, 3}));
  const WorldDigest expected = digestWorld();

  silo.setPosition(Vector(7, 20));
  EXPECT_EQ(firstDifference(expected, digestWorld()), "object 3 (MissileSilo at 7, 20) differs");
  missile.setPosition(Vector(41, 12.25f));
  // The silo is still away from its place, so objects 1 and 3 both differ and the lower id is
  // named.
  EXPECT_EQ(firstDifference(expected, digestWorld()), "object 1 (Missile at 41, 12.25) differs");
  missile.setPosition(Vector(40.5f, 12));
  // The silo was never placed before the expected digest, and (1, 1) is where a new object starts,
  // so this undoes its move.
  silo.setPosition(Vector(1, 1));
  EXPECT_EQ(firstDifference(expected, digestWorld()), "");

  qx::Object explosion;
  explosion.setType("Explosion");
  explosion.setPosition(Vector(3, 4));
  EXPECT_EQ(firstDifference(expected, digestWorld()),
            "object 4 (Explosion at 3, 4) should not be there");
  delete p_wall;
  // Object 4 is still extra, but the missing 2 comes first by id.
  EXPECT_EQ(firstDifference(expected, digestWorld()), "object 2 is missing");
}

TEST(WorldHash, FirstDifferenceOfDigestsWhoseObjectsAreGone) {
  qxtest::startWorld();  // empty: only the ids can be named
  // Builds a digest by hand from pairs of id and state. The world hash stays 0 unless given, so
  // most rows have equal hashes and still expect a difference: the objects and particles must be
  // compared even then.
  auto digest = [](std::vector<qx::ObjectDigest> objects, int particles = 0,
                   std::uint32_t particle_state = 0, std::uint64_t hash = 0) {
    WorldDigest d;
    d.objects = std::move(objects);
    d.particles = particles;
    d.particle_state = particle_state;
    d.hash = hash;
    return d;
  };
  struct Case {
    WorldDigest expected;
    WorldDigest now;
    const char* says;
  };
  // The rows also fix the order of the checks. With 5 and 7 expected and 5 and 6 present, the
  // extra 6 is named before the missing 7. An object that differs goes before a particle count of
  // 118 against 120, the count before the particle state, and the world hash is reported only when
  // all else agrees.
  const std::vector<Case> cases = {
      {digest({{5, 1}, {7, 1}}), digest({{5, 1}, {7, 1}}), ""},
      {digest({{7, 1}}), digest({{7, 2}}), "object 7 differs"},
      {digest({{5, 1}, {7, 1}}), digest({{7, 1}}), "object 5 is missing"},
      {digest({{5, 1}, {9, 1}}), digest({{5, 1}}), "object 9 is missing"},
      {digest({{5, 1}}), digest({{5, 1}, {9, 1}}), "object 9 should not be there"},
      {digest({}), digest({{3, 1}}), "object 3 should not be there"},
      {digest({{5, 1}, {7, 1}}), digest({{5, 1}, {6, 1}}), "object 6 should not be there"},
      {digest({{5, 1}}, 120, 8), digest({{5, 1}}, 118, 8), "118 particles, expected 120"},
      {digest({{5, 1}}, 120, 8), digest({{5, 1}}, 120, 9), "the particles differ"},
      {digest({{5, 1}}, 120, 8), digest({{5, 2}}, 118, 9), "object 5 differs"},
      {digest({{5, 1}}, 1, 8, 100), digest({{5, 1}}, 1, 8, 101), "the world hash differs"},
  };
  for (const Case& c : cases) EXPECT_EQ(firstDifference(c.expected, c.now), c.says) << c.says;
}
