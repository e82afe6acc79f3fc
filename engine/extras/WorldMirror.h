// Keeps copies of this world on other machines in step with it (serving), or keeps this world a
// copy of another one (watching), over the network manager's connections.
//
// Serving: as every frame is drawn the mirror sends every watcher what changed since the last:
// each new object whole, each changed object's changed attributes (its modified set), the id of
// each object gone, the particle batches scattered and the sounds and music played; a watcher
// that has just connected first gets the whole world. Only what makes the picture is sent
// (position, box, sprite, altitude, shape, visibility, activity, type, and a view object's value
// and appearance); how objects behave stays with the server. Particles are not sent one by one:
// the batches asked for are, each with the seed it was scattered from, and each watcher
// scatters the same particles; the window's background colour goes too. Each frame's changes come
// after the frame's number (counted by the serving mirror), so that a watcher knows which of the
// server's frames it shows. Only objects of types registered with registerType() are sent; a
// watcher that cannot keep up is dropped by the network manager (network_max_pending), and the
// served game never waits.
//
// Serving at most three watchers: a fourth that connects is told that the game is full and
// closed. A watcher says about once a second how far it got, and that is all it says; one that
// stops saying it for network_send_timeout (it stopped reading, hangs, or vanished without a
// word) is dropped, so that its place frees.
//
// Watching: what arrives from the server waits in an inbox and is applied at the start of the
// watcher's loop turns, a few frames a turn at most, so that however much a server sends, the
// watcher's own loop goes on: its window is drawn and Q and stop requests are heard. The
// watcher's world takes a step (a step event and an update) for each of the server's frames, not
// for each of its own loop's, so that the particles it scatters age and move as the server's do,
// frame for frame, however the two loops' pace differs. Objects are made by the factory
// registered for their type name and filled in with deserialize; they carry no interests, so the
// watcher's keys and mouse never reach them. Nothing received is trusted: a record of an unknown
// type, for an unknown object, refused by its factory or beyond the objects a watcher keeps
// (watch_max_objects) is skipped with a log line; a stream that cannot be read (a record cut
// short, too large or of no known kind) or that comes faster than it can be shown ends the watch.
// A server that says nothing for two seconds is waited for with a line on the screen and in the
// log, for watch_timeout at most. When the served game ends (or the server goes away, or is
// full) the watcher's game ends too, and getWatchEnd() tells why.
//
// Every watch starts with the number of the format the server speaks: a watcher of another
// build, which would misread the records that follow, ends the watch at once with a line saying
// which format each side speaks (FORMAT_DIFFERS).
//
// The mirror is an object of the world (invisible, spectral, never sent itself); the world
// deletes it at shut-down, and it tells the watchers then that the game is over. It is a thin
// front: by its role it owns a MirrorServer or a MirrorWatcher, which do the work, over the
// records of mirrorWire.h; the registered types are kept by mirrorTypes.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/events/Event.h"
#include "engine/extras/ViewObject.h"
#include "engine/world/Object.h"

namespace qx {

// Told by a watcher's mirror to the objects interested, as it applies what the server sent:
// "qx-network-create" (a copy was made), "qx-network-sync" (a copy changed), "qx-network-delete"
// (a copy goes: it is deleted at the end of the world's next update, and can still be read) and
// "qx-network-game-over" (the served game ended; no object). Interests in these types are kept
// by the network manager.
class EventMirror : public Event {
 public:
  EventMirror(const std::string& type, int id, Object* p_object, std::uint32_t attributes = 0);
  // The object's id on the server, and the watcher's copy of it.
  int getId() const { return m_id; }
  Object* getObject() const { return m_p_object; }
  // The attributes the record carried (a change: those that changed).
  std::uint32_t getAttributes() const { return m_attributes; }

 private:
  int m_id;
  Object* m_p_object;
  std::uint32_t m_attributes;
};

// The attributes a watcher needs to draw an object.
const std::uint32_t PICTURE_ATTRIBUTES =
    ACTIVE | VISIBLE | BOX | POSITION | TYPE | ANIMATION | ALTITUDE | SHAPE | VALUE | APPEARANCE;

// Watchers a served game takes at once.
const int MAX_WATCHERS = 3;

class MirrorServer;
class MirrorWatcher;

class WorldMirror : public Object {
 public:
  enum Role { SERVE, WATCH };
  // Why a watch ended (WATCHING while it goes on).
  enum WatchEnd {
    WATCHING,
    SERVED_GAME_OVER,  // the served game ended
    SERVER_GONE,       // the server closed the connection without a word
    SERVER_FULL,       // the server had all the watchers it takes
    STREAM_REFUSED,    // the server sent what a watcher cannot read or keep up with
    SERVER_QUIET,      // nothing came for watch_timeout
    FORMAT_DIFFERS,    // the server speaks another watch format (another build of the game)
  };
  // Serving: to every connection of the network manager. Watching: from the connection `sock`
  // to `server` (HOST:PORT, as the waiting line names it). One mirror at a time.
  explicit WorldMirror(Role role, int sock = -1, std::string server = "");
  ~WorldMirror() override;
  WorldMirror(const WorldMirror&) = delete;
  WorldMirror& operator=(const WorldMirror&) = delete;

  // Objects of this type are sent (serving) and made with `factory` (watching). The factory
  // returns a new object for the world, or null to refuse.
  static void registerType(const std::string& type, std::function<Object*()> factory);
  static void clearTypes();

  int eventHandler(const Event* p_e) override;
  // Serving: sends the frame's changes (the mirror is drawn before anything else). Watching:
  // notes the server's frame being drawn. Draws nothing.
  int draw() override;

  Role getRole() const { return m_role; }
  // The number of the frame drawn last, as the server counts the frames it serves (from 0, across
  // game loops): serving, the frame sent; watching, the latest frame received before it was
  // drawn. The same frame has the same number on the server and on every watcher; -1 before
  // the first.
  int getFrameShown() const;
  // Serving: bytes sent to a watcher so far (its socket); -1 for none.
  long long getBytesSent(int sock) const;
  // Watching: objects mirrored now, and records skipped so far.
  int getMirroredCount() const;
  int getSkippedCount() const;
  // Watching: the local copy of the server's object `id`; null for none.
  Object* getMirrored(int id) const;

  // Watching: why the watch ended, or WATCHING.
  WatchEnd getWatchEnd() const;
  // Watching: whether the server has said nothing for a while (the window says so).
  bool isWaiting() const;
  // Watching: messages received and not yet applied.
  int getInboxCount() const;

  // Watching: applies one message as it came from the server (also for tests and fuzzing).
  void apply(const char* p_data, int bytes);
  // Watching: one turn of the watcher's loop: applies what waits in the inbox, as much as a turn
  // takes, and minds a quiet server. The game loop calls it where it would step the world.
  void turn();

 private:
  Role m_role;
  // The part that does the work: one of the two, by role.
  std::unique_ptr<MirrorServer> m_p_server;
  std::unique_ptr<MirrorWatcher> m_p_watcher;
};

}  // namespace qx
