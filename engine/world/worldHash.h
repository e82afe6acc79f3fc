// What the world is at one moment, in a few numbers: a hash of every object's state (ids,
// positions, velocities, animation frames and the like, never pointers) and of the particles,
// so that two runs of one game can be told apart frame by frame, and the first object in which
// they differ named. Replays store digests and check them as they play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

class Object;

// One object of the world with an id (particles and the engine's helpers have none).
struct ObjectDigest {
  int id = 0;
  std::uint32_t state = 0;  // objectStateHash()
  bool operator==(const ObjectDigest& other) const = default;
};

struct WorldDigest {
  std::uint64_t hash = 0;             // of everything below, in order
  int particles = 0;                  // objects without an id that are particles
  std::uint32_t particle_state = 0;   // their states, in the world's order; 0 for none
  std::vector<ObjectDigest> objects;  // every object with an id, by id ascending
  bool operator==(const WorldDigest& other) const = default;
};

// The state of one object: id, type, position, direction, speed, acceleration, altitude,
// solidness, activity, visibility, box and animation (sprite, frame, slowdown). Floats count by
// their bits, and every value goes in least significant byte first, so that a digest taken on
// one machine checks on another.
std::uint32_t objectStateHash(const Object& object);

// The world as it stands, active and inactive objects alike. Objects without an id that are not
// particles (the engine's and the game's helpers) are left out, so that a game recorded or
// served digests as the same game played alone.
WorldDigest digestWorld();

// Where `now` first differs from `expected`, as a few words for a log line ("object 17
// (Missile at 40.5, 12) differs"); empty when they are the same.
std::string firstDifference(const WorldDigest& expected, const WorldDigest& now);

}  // namespace qx
