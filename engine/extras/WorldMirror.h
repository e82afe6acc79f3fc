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
// The mirror is an object of the world (invisible, spectral, never sent itself); the world
// deletes it at shut-down, and it tells the watchers then that the game is over.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/extras/ViewObject.h"
#include "engine/extras/particles.h"
#include "engine/resources/AudioCue.h"
#include "engine/world/Object.h"

namespace qx {

class MessageReader;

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
  int getFrameShown() const { return m_frame_shown; }
  // Serving: bytes sent to a watcher so far (its socket); -1 for none.
  long long getBytesSent(int sock) const;
  // Watching: objects mirrored now, and records skipped so far.
  int getMirroredCount() const { return static_cast<int>(m_mirrored.size()); }
  int getSkippedCount() const { return m_skipped; }
  // Watching: the local copy of the server's object `id`; null for none.
  Object* getMirrored(int id) const;

  // Watching: why the watch ended, or WATCHING.
  WatchEnd getWatchEnd() const { return m_watch_end; }
  // Watching: whether the server has said nothing for a while (the window says so).
  bool isWaiting() const { return m_waiting; }
  // Watching: messages received and not yet applied.
  int getInboxCount() const { return static_cast<int>(m_inbox.size()); }

  // Watching: applies one message as it came from the server (also for tests and fuzzing).
  void apply(const char* p_data, int bytes);
  // Watching: one turn of the watcher's loop: applies what waits in the inbox, as much as a turn
  // takes, and minds a quiet server. The game loop calls it where it would step the world.
  void turn();

 private:
  // Serving.
  struct Outbox {
    std::vector<std::string> messages;
    void add(const std::string& record);
  };
  // A new connection: a watcher to serve, or one too many, told so and closed.
  void join(int sock);
  void serveFrame();
  void dropSilentWatchers();
  void sendToWatchers(const std::vector<std::string>& messages, const std::set<int>& watchers);
  // The world whole, with this frame's particle and audio records made before its update and
  // since.
  Outbox snapshot(const std::vector<std::string>& before, const std::vector<std::string>& after);
  static void onParticles(const ParticleBatch& batch);
  static void onAudio(const AudioCue& cue);
  // Watching: each applies one record, false when it is cut short or too large.
  bool applyCreate(MessageReader& reader);
  bool applySync(MessageReader& reader);
  bool applyDelete(MessageReader& reader);
  bool applyParticles(MessageReader& reader);
  bool applyAudio(MessageReader& reader);
  bool applyBackground(MessageReader& reader);
  // A frame's step of the world, and its update.
  void beginFrame();
  void endFrame();
  bool applyRecord(Object* p_object, const std::string& record, int id);
  void skip(const std::string& why, int id);
  // Ends the watch once (a log line for each reason).
  void endWatch(WatchEnd why);
  void receive(const char* p_data, int bytes);
  void mindQuiet();
  // Tells the server how far this watcher got, about once a second.
  void report();
  // Tells the objects interested what was done with a copy.
  void tell(const std::string& type, int id, Object* p_object, std::uint32_t attributes);

  Role m_role;
  int m_sock;  // watching: the server's connection
  int m_frame_shown = -1;
  // Serving: the animation each object showed when last sent, by id. Watchers' copies do not
  // animate by themselves: each new frame of an animation is sent.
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
  long long m_updates_drawn = 0;  // the world's updates when the last frame was drawn
  int m_background_sent = -1;     // the window's background colour as last sent
  std::vector<std::string>& pending();
  std::map<std::string, bool> m_music_playing;  // label: looping, for watchers who join later
  // Watching.
  std::string m_server;
  WatchEnd m_watch_end = WATCHING;
  std::deque<std::string> m_inbox;  // messages received, not yet applied
  std::size_t m_inbox_bytes = 0;
  bool m_server_closed = false;  // applied what came, then the watch ends
  std::chrono::steady_clock::time_point m_last_heard;
  bool m_waiting = false;
  std::chrono::steady_clock::time_point m_last_report;  // none yet: the first turn reports
  std::map<int, Object*> m_mirrored;                    // server id: local object
  std::set<int> m_ignored;           // server ids of objects skipped when they were made
  std::int32_t m_server_frame = -1;  // the frame number of the latest message
  bool m_update_due = false;         // its step was taken, its update not yet
  long m_frame_particles = 0;        // made in this frame, fireworks with their trails
  long m_turn_particles = 0;         // and in this turn of the watcher's loop
  int m_skipped = 0;
};

}  // namespace qx
