// The watching half of the world mirror: keeps this world a copy of a served one. What arrives
// waits in an inbox and is applied a few of the server's frames a turn of the watcher's loop, each
// frame a step of the world; it minds a quiet server, says how far it got, and ends the watch
// once (the game manager's game over) with the reason. Owned by a watching WorldMirror, which
// hands it the network's events; while it lives the game manager's world is stepped from
// outside, by it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/extras/MirrorCopies.h"
#include "engine/extras/WorldMirror.h"

namespace qx {

class MirrorWatcher {
 public:
  // Watches the server at `server` (HOST:PORT, as the waiting line names it) over the
  // connection `sock`.
  MirrorWatcher(int sock, std::string server);
  // Gives the game loop its steps back.
  ~MirrorWatcher();
  MirrorWatcher(const MirrorWatcher&) = delete;
  MirrorWatcher& operator=(const MirrorWatcher&) = delete;

  // Whether `sock` is the server's connection.
  bool watches(int sock) const { return sock == m_sock; }
  // A message from the server: it waits in the inbox.
  void received(const char* p_data, int bytes);
  // The connection `sock` closed: once what the server sent is shown, the watch ends.
  void closed(int sock);
  // Applies one message as it came from the server.
  void apply(const char* p_data, int bytes);
  // One turn of the watcher's loop: applies what waits, as much as a turn takes, minds a quiet
  // server and says how far it got.
  void turn();
  // As the world is drawn: notes the server's frame shown, and says over the picture when the
  // server keeps quiet.
  void draw();

  int getFrameShown() const { return m_frame_shown; }
  WorldMirror::WatchEnd getWatchEnd() const { return m_watch_end; }
  bool isWaiting() const { return m_waiting; }
  int getInboxCount() const { return static_cast<int>(m_inbox.size()); }
  const MirrorCopies& copies() const { return m_copies; }

 private:
  // Whether a record of this kind may come first in a watch; false ends it.
  bool formatKnownFor(std::uint8_t kind);
  // A frame of the server's: a step of the world, then (at its UPDATE) the world's update.
  void beginFrame();
  void endFrame();
  // Ends the watch once, with the reason's line or the one given.
  void endWatch(WorldMirror::WatchEnd why, const std::string& line = "");
  void mindQuiet();
  // Tells the server how far this watcher got, about once a second.
  void report();

  int m_sock;
  std::string m_server;
  MirrorCopies m_copies;
  WorldMirror::WatchEnd m_watch_end = WorldMirror::WATCHING;
  bool m_format_known = false;      // the stream's format record came, and it is ours
  std::deque<std::string> m_inbox;  // messages received, not yet applied
  std::size_t m_inbox_bytes = 0;
  bool m_server_closed = false;  // applied what came, then the watch ends
  std::chrono::steady_clock::time_point m_last_heard;
  bool m_waiting = false;
  std::chrono::steady_clock::time_point m_last_report;  // none yet: the first turn reports
  std::int32_t m_server_frame = -1;                     // the frame number of the latest message
  int m_frame_shown = -1;
  bool m_update_due = false;  // its step was taken, its update not yet
};

}  // namespace qx
