// What a watcher makes of the records that change its world: the copies of the server's
// objects (made by the factory registered for their type, with no interests and no movement of
// their own), the particle batches it scatters, the sounds it plays and the window's background.
// Nothing received is trusted: a record it cannot use is skipped with a line and changes nothing.
// Owned by the watcher; the copies themselves belong to the world.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/extras/mirrorWire.h"

namespace qx {

class Object;

class MirrorCopies {
 public:
  // Each applies one record read whole.
  void create(const wire::ObjectRecord& record);
  void sync(const wire::ObjectRecord& record);
  void remove(std::int32_t id);
  void particles(const wire::ParticlesRecord& record);
  void audio(const wire::AudioRecord& record);
  void background(std::int32_t colour);

  // A new frame of the server's, and a new turn of the watcher's loop: the particles made in
  // each are counted from 0.
  void newFrame() { m_frame_particles = 0; }
  void newTurn() { m_turn_particles = 0; }
  // Particles made in this turn, fireworks with their trails.
  long getTurnParticles() const { return m_turn_particles; }

  // Skips a record with a line (the first hundred or so; the rest are only counted).
  void skip(const std::string& why, int id);
  // Counts a record skipped whose line the caller wrote.
  void countSkipped() { m_skipped++; }
  int getSkippedCount() const { return m_skipped; }
  int getMirroredCount() const { return static_cast<int>(m_mirrored.size()); }
  // The local copy of the server's object `id`; null for none.
  Object* getMirrored(int id) const;

  // Tells the objects interested what was done with a copy (an EventMirror of `type`).
  static void tell(const std::string& type, int id, Object* p_object, std::uint32_t attributes);

 private:
  bool applyRecord(Object* p_object, const std::string& attributes, int id);

  std::map<int, Object*> m_mirrored;  // server id: local object
  std::set<int> m_ignored;            // server ids of objects skipped when they were made
  long m_frame_particles = 0;         // made in this frame, fireworks with their trails
  long m_turn_particles = 0;          // and in this turn of the watcher's loop
  int m_skipped = 0;
};

}  // namespace qx
