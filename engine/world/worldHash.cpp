#include "engine/world/worldHash.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <string_view>

#include "engine/resources/Animation.h"
#include "engine/resources/Sprite.h"
#include "engine/world/Object.h"
#include "engine/world/ObjectList.h"
#include "engine/world/WorldManager.h"

namespace qx {

namespace {

// Particles live in extras, which the world may not see; the world knows them by their type.
constexpr std::string_view PARTICLE_TYPE = "Particle";
// Written instead of a sprite label's length when an object shows no sprite: no label is that
// long, so it differs from every label, the empty one included.
constexpr std::uint32_t NO_SPRITE = 0xffffffffu;

// FNV-1a over the bytes of fixed-size values, each written least significant byte first, so
// that a digest recorded on one machine checks on another.
template <typename Word, Word OFFSET_BASIS, Word PRIME>
class Fnv1a {
 public:
  Word value() const { return m_hash; }

  void byte(std::uint8_t b) { m_hash = (m_hash ^ b) * PRIME; }
  void word(std::uint32_t w) {
    for (int shift = 0; shift < 32; shift += 8) byte(static_cast<std::uint8_t>(w >> shift));
  }
  void integer(int i) { word(static_cast<std::uint32_t>(i)); }
  // The exact bits: 0 and -0 differ, as two runs that differ in them will differ later.
  void real(float f) { word(std::bit_cast<std::uint32_t>(f)); }
  void flag(bool b) { byte(b ? 1 : 0); }
  void vector(Vector v) {
    real(v.getX());
    real(v.getY());
  }
  // Length first, so that neighbouring strings cannot trade characters.
  void text(std::string_view s) {
    word(static_cast<std::uint32_t>(s.size()));
    for (char c : s) byte(static_cast<std::uint8_t>(c));
  }

 private:
  Word m_hash = OFFSET_BASIS;
};

using Fnv32 = Fnv1a<std::uint32_t, 2166136261u, 16777619u>;
using Fnv64 = Fnv1a<std::uint64_t, 14695981039346656037ull, 1099511628211ull>;

void appendNumber(std::string& out, float value) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error == std::errc()) out.append(buffer, end);
}

// "object 17 (Missile at 40.5, 12)" from the live object with that id, or "object 17" when the
// world has none.
std::string describe(int id) {
  std::string out = "object " + std::to_string(id);
  const ObjectList all = WorldManager::getInstance().getAllObjects(true);
  for (ObjectListIterator li(&all); !li.isDone(); li.next()) {
    const Object* p_o = li.currentObject();
    if (p_o->getId() != id) continue;
    const Vector where = p_o->getPosition();
    out += " (" + p_o->getType() + " at ";
    appendNumber(out, where.getX());
    out += ", ";
    appendNumber(out, where.getY());
    out += ")";
    break;
  }
  return out;
}

}  // namespace

std::uint32_t objectStateHash(const Object& object) {
  Fnv32 h;
  h.integer(object.getId());
  h.text(object.getType());
  h.vector(object.getPosition());
  h.vector(object.getDirection());
  h.real(object.getSpeed());
  h.vector(object.getAcceleration());
  h.integer(object.getAltitude());
  h.integer(object.getSolidness());
  h.flag(object.isActive());
  h.flag(object.isVisible());
  const Box box = object.getBox();
  h.vector(box.getCorner());
  h.real(box.getHorizontal());
  h.real(box.getVertical());
  const Animation animation = object.getAnimation();
  const Sprite* p_sprite = animation.getSprite();
  if (p_sprite) {
    h.text(p_sprite->getLabel());
  } else {
    h.word(NO_SPRITE);
  }
  h.integer(animation.getIndex());
  h.integer(p_sprite ? p_sprite->getSlowdown() : 0);
  h.integer(animation.getSlowdownCount());
  return h.value();
}

WorldDigest digestWorld() {
  WorldDigest digest;
  const ObjectList all = WorldManager::getInstance().getAllObjects(true);
  // Particles and helpers make this more than needed; one allocation is still cheaper than
  // growing.
  digest.objects.reserve(static_cast<std::size_t>(all.getCount()));
  Fnv32 particles;
  for (ObjectListIterator li(&all); !li.isDone(); li.next()) {
    const Object* p_o = li.currentObject();
    if (p_o->getId() != 0) {
      digest.objects.push_back({p_o->getId(), objectStateHash(*p_o)});
    } else if (p_o->getType() == PARTICLE_TYPE) {
      digest.particles++;
      particles.word(objectStateHash(*p_o));
    }
    // Other objects without an id are the engine's and the game's helpers (recorders, mirrors):
    // a run with them must digest as one without.
  }
  // Ids set from outside may repeat; ordering by state as well keeps the digest independent of
  // the order the world lists them in.
  std::sort(digest.objects.begin(), digest.objects.end(),
            [](const ObjectDigest& a, const ObjectDigest& b) {
              return a.id != b.id ? a.id < b.id : a.state < b.state;
            });
  digest.particle_state = digest.particles > 0 ? particles.value() : 0;

  Fnv64 h;
  for (const ObjectDigest& o : digest.objects) {
    h.integer(o.id);
    h.word(o.state);
  }
  h.integer(digest.particles);
  h.word(digest.particle_state);
  digest.hash = h.value();
  return digest;
}

std::string firstDifference(const WorldDigest& expected, const WorldDigest& now) {
  auto e = expected.objects.begin();
  auto n = now.objects.begin();
  // Both lists are by id: walking them side by side meets the differences in id order.
  while (e != expected.objects.end() || n != now.objects.end()) {
    if (n == now.objects.end() || (e != expected.objects.end() && e->id < n->id)) {
      return "object " + std::to_string(e->id) + " is missing";
    }
    if (e == expected.objects.end() || n->id < e->id)
      return describe(n->id) + " should not be there";
    if (e->state != n->state) return describe(e->id) + " differs";
    ++e;
    ++n;
  }
  if (expected.particles != now.particles) {
    return std::to_string(now.particles) + (now.particles == 1 ? " particle" : " particles") +
           ", expected " + std::to_string(expected.particles);
  }
  if (expected.particle_state != now.particle_state) return "the particles differ";
  // Everything the hash is made of agrees: one of the two was not made by digestWorld() (a
  // damaged replay, say).
  if (expected.hash != now.hash) return "the world hash differs";
  return "";
}

}  // namespace qx
