// Writes the seeds of the world mirror's fuzz target: a few messages as a watcher receives them,
// each opening a watch with the format record, made by the engine's own record writers and the
// objects' own serialize(), so that they follow the format as the served game writes it.
// Built in the fuzz build; tools/fuzz.sh runs it before the target.
// Usage: seeds_mirror FOLDER   (run it in a scratch folder: it writes a sprite file there)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/extras/ViewObject.h"
#include "engine/extras/mirrorWire.h"
#include "engine/resources/AudioCue.h"
#include "engine/world/Object.h"
#include "engine/world/WorldManager.h"
#include "tests/fuzz/fuzz_world.h"

namespace {

namespace wire = qx::wire;

std::string attributesOf(qx::Object& object, std::uint32_t bits) {
  std::ostringstream record;
  object.serialize(record, bits);
  return record.str();
}

// A batch of `count` sparks at (10, 10).
std::string particles(int count) {
  return wire::particlesRecord(qx::ParticleBatch{count, qx::Vector(10, 10), 1, qx::Vector(0, -1),
                                                 0.5f, 2, 1, 0.3f, 0.1f, 20, 5, 255, 50, 255, 69, 0,
                                                 0, qx::PLAIN_PARTICLE, 1234});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  qxfuzz::startWorldWithShip(0);
  const std::uint32_t SHIP = qx::POSITION | qx::ANIMATION | qx::VISIBLE | qx::ALTITUDE;
  qx::Object ship;
  ship.setSprite("ship");
  ship.setPosition(qx::Vector(5, 6));
  ship.setAltitude(3);
  const std::string ship_there = attributesOf(ship, SHIP);
  ship.setPosition(qx::Vector(6, 6));
  const std::string ship_moved = attributesOf(ship, qx::POSITION);
  ship.setPosition(qx::Vector(7, 6));
  const std::string ship_whole = attributesOf(ship, SHIP);
  qx::ViewObject score;
  score.setViewString("Score");
  score.setValue(3);
  const std::string score_there = attributesOf(score, qx::POSITION | qx::VALUE | qx::APPEARANCE);

  const std::string format = wire::formatRecord();
  const std::vector<std::pair<const char*, std::string>> seeds = {
      {"world", format + wire::createRecord(1, "Ship", ship_there) +
                    wire::createRecord(2, "Score", score_there)},
      {"changes", format + wire::createRecord(1, "Ship", ship_there) +
                      wire::syncRecord(1, ship_moved) + wire::syncRecord(1, ship_whole) +
                      wire::deleteRecord(1)},
      {"particles", format + particles(30) +
                        wire::audioRecord(qx::AudioCue::SOUND_PLAY, "zap", false) +
                        wire::audioRecord(qx::AudioCue::MUSIC_PLAY, "theme", true)},
      {"refused", format + wire::createRecord(3, "Refused", ship_there) +
                      wire::syncRecord(3, ship_moved) + wire::deleteRecord(3) +
                      wire::createRecord(4, "Rock", ship_there)},
      {"over", format + wire::createRecord(1, "Ship", ship_there) + wire::gameOverRecord()},
      {"frame", format + wire::frameRecord(7) + particles(10) + wire::updateRecord() +
                    wire::createRecord(1, "Ship", ship_whole) + particles(5) +
                    wire::backgroundRecord(qx::WHITE)},
  };
  const std::filesystem::path folder(argv[1]);
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  for (const auto& [name, message] : seeds) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(message.data(), static_cast<std::streamsize>(message.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (folder / name).c_str());
      return 1;
    }
  }
  return 0;
}
