// The serving half of the world mirror: as each frame is drawn, tells every watcher what changed
// in this world since the last one, and gives a watcher that joins the world whole, its watch
// format first. Owned by a serving WorldMirror, which hands it the network's events; it writes
// through the network manager and never waits for a watcher.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/extras/particles.h"
#include "engine/resources/AudioCue.h"

namespace qx {

class Object;

class MirrorServer {
 public:
  // `p_mirror` is the mirror object, which is never sent itself. Connections made before the
  // server get the world at the next frame.
  explicit MirrorServer(const Object* p_mirror);
  // Tells the watchers that the game is over.
  ~MirrorServer();
  MirrorServer(const MirrorServer&) = delete;
  MirrorServer& operator=(const MirrorServer&) = delete;

  // A new connection: a watcher to serve, or one too many, told so and closed.
  void join(int sock);
  // A connection closed.
  void left(int sock);
  // What a watcher wrote: only its reports of how far it got are heeded.
  void heard(int sock, const char* p_data, int bytes);
  // The next frame, as it is drawn: its changes to every watcher, the world to those who joined.
  void serveFrame();

  // The number of the last frame served, from 0; -1 before the first.
  int getFrameShown() const { return m_frame_shown; }
  // Bytes sent to a watcher so far (its socket); -1 for none.
  long long getBytesSent(int sock) const;

 private:
  // Records, packed into messages of a few tens of kilobytes; a record is never cut.
  struct Outbox {
    std::vector<std::string> messages;
    void add(const std::string& record);
  };
  void dropSilentWatchers();
  void sendToWatchers(const std::vector<std::string>& messages, const std::set<int>& watchers);
  // The world whole, with this frame's particle and audio records made before its update and
  // since.
  Outbox snapshot(const std::vector<std::string>& before, const std::vector<std::string>& after);
  bool isMirrored(const Object* p_object) const;
  static void onParticles(const ParticleBatch& batch);
  static void onAudio(const AudioCue& cue);
  std::vector<std::string>& pending();

  const Object* m_p_mirror;
  int m_frame_shown = -1;
  // The animation each object showed when last sent, by id. Watchers' copies do not animate by
  // themselves: each new frame of an animation is sent.
  struct Shown {
    std::string sprite;
    int index;
  };
  std::map<int, Shown> m_sent;
  std::set<int> m_watchers;  // sockets that have had the whole world
  std::set<int> m_joining;   // sockets that still need it
  std::map<int, long long> m_bytes_sent;
  // When each watcher last said how far it got (or joined).
  std::map<int, std::chrono::steady_clock::time_point> m_heard_from;
  // Particle and audio records since the last frame, made before its world update and since.
  std::vector<std::string> m_pending_before;
  std::vector<std::string> m_pending_after;
  long long m_updates_drawn = 0;                // the world's updates when the last frame was drawn
  int m_background_sent = -1;                   // the window's background colour as last sent
  std::map<std::string, bool> m_music_playing;  // label: looping, for watchers who join later
};

}  // namespace qx
