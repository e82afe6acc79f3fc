// Object records from outside, read the way a game reads what a peer sent: the input's first
// byte picks the reader (even: an object, odd: a view object), the rest is the record. The
// world runs with a sprite loaded, so that animation names bind. Whatever the bytes:
// - reading takes no more room than the input holds (a forged length would make the sanitizer
//   report an allocation far beyond the limit this target runs under);
// - an object read whole counts as unmodified;
// - what was read can be written whole, and that record read into a new object of the same
//   kind gives the same record back (the direction aside: setting it normalizes it again, which
//   may move its last bit);
// - the object can then be drawn (headless) and moved for a frame like any other.
//
// Seeds (corpus/object): records written by serialize() of varied objects and view objects,
// each behind its kind byte, and the inputs that found far-off places overflowing the grid's
// cell arithmetic and an id at the int's top overflowing the id counter (found-*).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/LogManager.h"
#include "engine/extras/ViewObject.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "tests/fuzz/fuzz_world.h"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "object_fuzz: %s\n", what);
  std::abort();
}

const std::uint32_t EVERYTHING = qx::ALL_OBJECT_ATTRIBUTES | qx::VALUE | qx::APPEARANCE;

std::unique_ptr<qx::Object> make(bool view) {
  if (view) return std::make_unique<qx::ViewObject>();
  return std::make_unique<qx::Object>();
}

std::string written(qx::Object& o, std::uint32_t attr) {
  std::stringstream stream;
  require(o.serialize(stream, attr) == 0, "an object read could not be written");
  return stream.str();
}

bool setUp() {
  qxfuzz::startWorldWithShip(25);  // every line of a record is formatted
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = setUp();
  (void)ready;
  if (size == 0) return 0;
  bool view = data[0] & 1;
  std::string record(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::unique_ptr<qx::Object> p_first = make(view);
  std::stringstream in(record);
  unsigned attr = 0;
  if (p_first->deserialize(in, &attr) == 0) require(p_first->getModified() == 0, "modified");

  std::string again = written(*p_first, EVERYTHING);
  std::unique_ptr<qx::Object> p_second = make(view);
  std::stringstream copy(again);
  require(p_second->deserialize(copy, nullptr) == 0, "a record written could not be read");
  require(copy.peek() == EOF, "a record written was not read to its end");
  const std::uint32_t COMPARED = EVERYTHING & ~qx::DIRECTION;
  require(written(*p_first, COMPARED) == written(*p_second, COMPARED), "the copy differs");

  p_first->draw();
  p_second->draw();
  qx::WorldManager::getInstance().update();
  return 0;
}
