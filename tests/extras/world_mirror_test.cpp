// The world mirror: what a serving world sends a watcher over a real loopback connection, a
// watching world built from those messages, and messages no server should send.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/GameManager.h"
#include "engine/events/Event.h"
#include "engine/events/EventNetwork.h"
#include "engine/events/EventStep.h"
#include "engine/events/NetworkManager.h"
#include "engine/extras/Particle.h"
#include "engine/extras/ViewObject.h"
#include "engine/extras/WorldMirror.h"
#include "engine/extras/mirrorWire.h"
#include "engine/extras/particles.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/ObjectList.h"
#include "engine/world/WorldManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/loopback.h"
#include "tests/support/poll.h"
#include "tests/support/world.h"

using qxtest::LogCapture;
using qxtest::TempDir;
using qxtest::waitUntil;

namespace {

// A record as the watcher gets it: its kind, the object's id (a number record's number, the
// format's number) and the record's attribute word (an audio record's label in `type`).
struct Record {
  char kind;
  int id;
  std::string type;
  std::uint32_t attributes;
};

// The records of the messages; a frame's number, the mark of its update, the background and the
// format only with `frames`.
std::vector<Record> records(const std::vector<std::string>& messages, bool frames = false) {
  namespace wire = qx::wire;
  std::vector<Record> found;
  for (const std::string& m : messages) {
    wire::MessageReader reader(m.data(), m.size());
    while (!reader.done()) {
      std::uint8_t kind = 0;
      reader.byte(kind);
      Record r{static_cast<char>(kind), -1, "", 0};
      bool whole = true;
      wire::ObjectRecord object;
      wire::ParticlesRecord particles;
      wire::AudioRecord audio;
      std::uint8_t format = 0;
      switch (r.kind) {
        case wire::FORMAT:
          whole = wire::readFormat(reader, format);
          r.id = format;
          break;
        case wire::FRAME:
        case wire::BACKGROUND:
        case wire::REMOVE:
          whole = wire::readNumber(reader, r.id);
          break;
        case wire::CREATE:
        case wire::SYNC:
          whole = r.kind == wire::CREATE ? wire::readCreate(reader, object)
                                         : wire::readSync(reader, object);
          r.id = object.id;
          r.type = object.type;
          r.attributes = object.attributeWord();
          break;
        case wire::PARTICLES:
          whole = wire::readParticles(reader, particles);
          break;
        case wire::AUDIO:
          whole = wire::readAudio(reader, audio);
          r.type = audio.label;
          break;
        case wire::UPDATE:
          break;
        default:
          whole = false;
      }
      if (!whole) {
        ADD_FAILURE() << "a record of kind " << static_cast<int>(kind) << " the test cannot read";
        return found;
      }
      const bool frame_record = r.kind == wire::FRAME || r.kind == wire::UPDATE ||
                                r.kind == wire::BACKGROUND || r.kind == wire::FORMAT;
      if (frames || !frame_record) found.push_back(r);
    }
  }
  return found;
}

// A 4-byte number in the bytes at `at`.
std::uint32_t word(const std::string& bytes, size_t at) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Opens a watch as a server does.
void applyFormat(qx::WorldMirror& mirror) {
  const std::string format = qx::wire::formatRecord();
  mirror.apply(format.data(), static_cast<int>(format.size()));
}

int countKind(const std::vector<Record>& found, char kind) {
  int n = 0;
  for (const Record& r : found) n += r.kind == kind;
  return n;
}

int countParticles() {
  int n = 0;
  qx::ObjectList all = qx::WorldManager::getInstance().getAllObjects(true);
  for (int i = 0; i < all.getCount(); i++) n += dynamic_cast<qx::Particle*>(all[i]) != nullptr;
  return n;
}

// A watcher of our own: a plain socket that reads the messages the server frames.
class Peer {
 public:
  explicit Peer(int port) : m_fd(qxtest::dialLoopback(port)) {}
  ~Peer() {
    if (m_fd >= 0) close(m_fd);
  }
  // Whole messages that have arrived since the last call.
  std::vector<std::string> take() {
    char buffer[65536];
    ssize_t n;
    while ((n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) m_in.append(buffer, n);
    if (n == 0 || (n < 0 && errno == ECONNRESET)) m_closed = true;
    std::vector<std::string> messages;
    while (m_in.size() >= 4 && m_in.size() - 4 >= word(m_in, 0)) {
      messages.push_back(m_in.substr(4, word(m_in, 0)));
      m_in.erase(0, 4 + messages.back().size());
    }
    return messages;
  }
  // Says how far it got, as a watcher does about once a second.
  void report() { qxtest::reportWatching(m_fd); }
  // Whether the server closed the connection (seen by take()).
  bool closed() const { return m_closed; }
  // Goes away at once with a reset, as a killed or unplugged watcher may.
  void reset() {
    linger abrupt{1, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd;
  std::string m_in;
  bool m_closed = false;
};

class Ship : public qx::Object {
 public:
  Ship() {
    setType("Ship");
    setSprite("ship");
    registerInterest(qx::KEYBOARD_EVENT);
  }
};

// Hears what a watcher's mirror does with the copies.
class MirrorListener : public qx::Object {
 public:
  MirrorListener() {
    for (const std::string& type : {qx::NETWORK_CREATE_EVENT, qx::NETWORK_SYNC_EVENT,
                                    qx::NETWORK_DELETE_EVENT, qx::NETWORK_GAME_OVER_EVENT})
      registerInterest(type);
  }
  int eventHandler(const qx::Event* p_e) override {
    const auto* p_mirrored = dynamic_cast<const qx::EventMirror*>(p_e);
    if (p_mirrored == nullptr) return 0;
    heard.push_back(p_e->getType() + " " + std::to_string(p_mirrored->getId()) + " " +
                    (p_mirrored->getObject() ? p_mirrored->getObject()->getType() : "none") + " " +
                    std::to_string(p_mirrored->getAttributes()));
    return 1;
  }
  std::vector<std::string> heard;
};

class WorldMirrorTest : public testing::Test {
 protected:
  void SetUp() override {
    qxtest::startWorld();
    ASSERT_EQ(qx::ResourceManager::getInstance().startUp(), 0);
    ASSERT_EQ(qx::ResourceManager::getInstance().loadSprite(
                  dir.write("ship.txt", "2\n3\n1\n4\nred\n<o>\n(o)\n"), "ship"),
              0);
    ASSERT_EQ(nm.startUp(), 0);
    qx::WorldMirror::registerType("Ship", [] { return new qx::Object; });
    qx::WorldMirror::registerType("Score", [] { return new qx::ViewObject; });
  }
  void TearDown() override {
    qx::WorldManager::getInstance().shutDown();
    nm.shutDown();
    qx::ResourceManager::getInstance().shutDown();
    qx::WorldMirror::clearTypes();
  }
  // One frame of the served game: the world's turn (the mirror sends as the world is drawn),
  // then the network's.
  std::vector<std::string> frame(Peer& peer) {
    qx::WorldManager::getInstance().update();
    qx::WorldManager::getInstance().draw();
    std::vector<std::string> got;
    waitUntil(
        [&] {
          nm.frameTurn();
          for (std::string& m : peer.take()) got.push_back(std::move(m));
          return !got.empty();
        },
        2, 5);
    sent.insert(sent.end(), got.begin(), got.end());
    return got;
  }

  LogCapture capture;
  TempDir dir;
  qx::NetworkManager& nm = qx::NetworkManager::getInstance();
  std::vector<std::string> sent;  // every message, in order
};

}  // namespace

TEST_F(WorldMirrorTest, AWatcherGetsTheWorldThenItsChangesAndBuildsTheSamePicture) {
  ASSERT_EQ(nm.listen(0), 0);
  auto* p_ship = new Ship;
  p_ship->setPosition(qx::Vector(5, 6));
  auto* p_rock = new qx::Object;  // a type nobody registered: never sent
  p_rock->setType("Rock");
  auto* p_score = new qx::ViewObject;
  p_score->setType("Score");
  p_score->setViewString("Score");
  p_score->setValue(3);
  new qx::WorldMirror(qx::WorldMirror::SERVE);
  Peer peer(nm.getListenPort());
  ASSERT_TRUE(waitUntil([&] { return nm.accept() >= 0; }, 5));

  // Joining: the format first, then the world whole, only the registered types.
  std::vector<Record> first = records(frame(peer));
  const std::vector<Record> opening = records(sent, true);
  ASSERT_FALSE(opening.empty());
  EXPECT_EQ(opening[0].kind, 'V');
  EXPECT_EQ(opening[0].id, 1);
  EXPECT_EQ(countKind(opening, 'V'), 1);
  ASSERT_EQ(countKind(first, 'C'), 2);
  EXPECT_EQ(first.size(), 2u);
  for (const Record& r : first) {
    EXPECT_EQ(r.attributes,
              qx::PICTURE_ATTRIBUTES & ~qx::TYPE & (r.type == "Score" ? ~0u : 0x3ffffu));
    EXPECT_EQ(r.id, r.type == "Ship" ? p_ship->getId() : p_score->getId());
  }

  // Changes: only what changed; particles as their batch (made before the frame's update, so
  // ahead of its mark); the ship's interests never.
  p_ship->setPosition(qx::Vector(7, 6));
  p_score->setValue(4);
  qx::addParticleEffect(qx::SPARKS, qx::Vector(10, 10), 1, qx::RED);
  int server_particles = countParticles();
  std::vector<Record> second = records(frame(peer), true);
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(second[0].kind, 'F');
  EXPECT_EQ(second[0].id, 1);  // the second frame served
  EXPECT_EQ(second[1].kind, 'P');
  EXPECT_EQ(second[2].kind, 'U');
  EXPECT_EQ(second[3].kind, 'S');
  EXPECT_EQ(second[3].attributes, static_cast<std::uint32_t>(qx::POSITION));
  EXPECT_EQ(second[4].attributes, qx::VALUE);

  // A new sprite is an animation change though nothing marks it.
  ASSERT_EQ(p_ship->setSprite("ship"), 0);
  p_ship->setAnimation(p_ship->getAnimation());  // same sprite: marks it, sends it once
  std::vector<Record> third = records(frame(peer));
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].attributes & qx::ANIMATION, static_cast<std::uint32_t>(qx::ANIMATION));

  // What the server's objects look like now, then the watcher's world from the same messages.
  const int ship_id = p_ship->getId(), score_id = p_score->getId();
  qx::WorldManager::getInstance().markForDelete(p_rock);
  qx::WorldManager::getInstance().shutDown();
  qxtest::startWorld();
  auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::WATCH);
  auto* p_listener = new MirrorListener;
  for (const std::string& message : sent)
    p_mirror->apply(message.data(), static_cast<int>(message.size()));
  EXPECT_EQ(p_mirror->getSkippedCount(), 0);
  // Told of each copy made and changed, with the attributes that came.
  const std::string ship = std::to_string(ship_id), score = std::to_string(score_id);
  const std::vector<std::string> told = {
      "qx-network-create " + ship + " Ship " +
          std::to_string(qx::PICTURE_ATTRIBUTES & qx::ALL_OBJECT_ATTRIBUTES),
      "qx-network-create " + score + " Score " + std::to_string(qx::PICTURE_ATTRIBUTES),
      "qx-network-sync " + ship + " Ship " + std::to_string(qx::POSITION),
      "qx-network-sync " + score + " Score " + std::to_string(qx::VALUE),
      "qx-network-sync " + ship + " Ship " + std::to_string(qx::ANIMATION),
  };
  EXPECT_EQ(p_listener->heard, told);
  ASSERT_EQ(p_mirror->getMirroredCount(), 2);
  qx::Object* p_copy = p_mirror->getMirrored(ship_id);
  ASSERT_NE(p_copy, nullptr);
  EXPECT_EQ(p_copy->getPosition(), qx::Vector(7, 6));
  EXPECT_EQ(p_copy->getAnimation().getName(), "ship");
  EXPECT_EQ(p_copy->getBox().getHorizontal(), 3);
  EXPECT_EQ(p_copy->getEventCount(), 0);  // the watcher's keys never reach it
  EXPECT_EQ(p_copy->getSolidness(), qx::SPECTRAL);
  EXPECT_EQ(p_copy->getType(), "Ship");
  auto* p_score_copy = dynamic_cast<qx::ViewObject*>(p_mirror->getMirrored(score_id));
  ASSERT_NE(p_score_copy, nullptr);
  EXPECT_EQ(p_score_copy->getValue(), 4);
  EXPECT_EQ(p_score_copy->getViewString(), "Score");
  EXPECT_EQ(countParticles(), server_particles);  // its own sparks, as many

  // Deleting on the server deletes on the watcher.
  std::string remove = "D";
  remove.append(reinterpret_cast<const char*>(&ship_id), 4);
  p_mirror->apply(remove.data(), static_cast<int>(remove.size()));
  qx::WorldManager::getInstance().update();
  EXPECT_EQ(p_mirror->getMirrored(ship_id), nullptr);
  EXPECT_EQ(p_mirror->getMirroredCount(), 1);
  p_mirror->apply("G", 1);
  ASSERT_EQ(p_listener->heard.size(), told.size() + 2);
  EXPECT_EQ(p_listener->heard[told.size()], "qx-network-delete " + ship + " Ship 0");
  EXPECT_EQ(p_listener->heard.back(), "qx-network-game-over 0 none 0");
}

TEST_F(WorldMirrorTest, AWatcherThatLeavesLeavesTheServedGameAlone) {
  ASSERT_EQ(nm.listen(0), 0);
  new Ship;
  auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::SERVE);
  int sock = -1;
  {
    Peer peer(nm.getListenPort());
    ASSERT_TRUE(waitUntil([&] { return (sock = nm.accept()) >= 0; }, 5));
    ASSERT_FALSE(frame(peer).empty());
  }
  // The watcher is gone: the next frames find it closed and go on.
  ASSERT_TRUE(waitUntil(
      [&] {
        qx::WorldManager::getInstance().draw();
        nm.frameTurn();
        return nm.getConnectionCount() == 0;
      },
      5, 5));
  EXPECT_GT(p_mirror->getBytesSent(sock), 0);
  // A new watcher is served as the first was.
  Peer again(nm.getListenPort());
  ASSERT_TRUE(waitUntil([&] { return nm.accept() >= 0; }, 5));
  EXPECT_EQ(countKind(records(frame(again)), 'C'), 1);
}

// Messages no honest server sends: each is skipped with a line, nothing else happens.
TEST_F(WorldMirrorTest, AWatcherTrustsNothingItReceives) {
  auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::WATCH);
  applyFormat(*p_mirror);
  auto bytes = [](std::initializer_list<std::uint32_t> words, const std::string& tail = "") {
    std::string out;
    for (std::uint32_t w : words) out.append(reinterpret_cast<const char*>(&w), 4);
    return out + tail;
  };
  std::string position = bytes({qx::POSITION}) + std::string(8, '\0');
  struct Case {
    const char* name;
    std::string message;
  };
  const Case cases[] = {
      {"cut inside the id", "C\x01\x02"},
      {"type longer than the message", "C" + bytes({7, 1000}) + "Ship"},
      {"negative type length", "C" + bytes({7, 0xffffffffu})},
      {"record length beyond the message", "C" + bytes({7, 4}) + "Ship" + bytes({100}) + "ab"},
      {"unknown type", "C" + bytes({70, 4}) + "Rock" + bytes({12}) + position},
      {"record setting interests", "C" + bytes({8, 4}) + "Ship" + bytes({8, qx::EVENTS, 0})},
      {"change to an unknown object", "S" + bytes({99, 12}) + position},
      {"deletion of an unknown object", "D" + bytes({99})},
      {"a billion particles",
       "P" + bytes({1000000000}) + std::string(40 + 8 + 6, '\0') + bytes({0, 1})},
      {"particles that never age out", "P" + bytes({10}) + std::string(40, '\0') +
                                           bytes({2000000000, 5}) + std::string(6, '\0') +
                                           bytes({0, 1})},
      {"fireworks whose trails would pass what a watcher keeps",
       "P" + bytes({2000}) + std::string(40, '\0') + bytes({1000, 0}) + std::string(6, '\0') +
           bytes({qx::FIREWORK_PARTICLE, 1})},
      {"unknown audio action", "A\x09" + bytes({3}) + "zap\x01"},
      {"background of no named colour", "B" + bytes({8})},
      {"unknown record kind", "Z"},
  };
  int skipped = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p_mirror->apply(c.message.data(), static_cast<int>(c.message.size()));
    EXPECT_EQ(p_mirror->getSkippedCount(), ++skipped);
    EXPECT_EQ(p_mirror->getMirroredCount(), 0);
    EXPECT_EQ(countParticles(), 0);
  }
  // And a good record after all that still works.
  std::string ship = "C" + bytes({9, 4}) + "Ship" + bytes({12}) + position;
  p_mirror->apply(ship.data(), static_cast<int>(ship.size()));
  EXPECT_EQ(p_mirror->getMirroredCount(), 1);
  EXPECT_EQ(p_mirror->getSkippedCount(), skipped);
}

namespace {

std::string words(std::initializer_list<std::uint32_t> values, const std::string& tail = "") {
  std::string out;
  for (std::uint32_t w : values) out.append(reinterpret_cast<const char*>(&w), 4);
  return out + tail;
}

// A served frame with nothing in it; the first of a watch opens with the format.
std::string emptyFrame(int number) {
  return qx::wire::frameRecord(number) + qx::wire::updateRecord();
}
std::string firstFrame(int number) {
  return qx::wire::formatRecord() + emptyFrame(number);
}

// A ship made at the origin.
std::string shipCreate(int id) {
  return qx::wire::createRecord(id, "Ship", words({qx::POSITION}) + std::string(8, '\0'));
}

// A message as the watcher's connection `sock` delivers it.
void deliver(qx::WorldMirror& mirror, int sock, const std::string& message) {
  qx::EventNetwork event(qx::DATA);
  event.setSocket(sock);
  event.setData(message.data(), static_cast<int>(message.size()));
  mirror.eventHandler(&event);
}

const int SERVER_SOCKET = 7;

}  // namespace

// However much has come, one turn of the watcher's loop applies a few frames and about a
// megabyte; the rest waits, so that the loop goes on drawing and hearing its keys.
TEST_F(WorldMirrorTest, AWatcherAppliesAFewFramesATurnWhateverHasCome) {
  auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::WATCH, SERVER_SOCKET, "here:1");
  for (int i = 0; i < 50; i++)
    deliver(*p_mirror, SERVER_SOCKET, i == 0 ? firstFrame(i) : emptyFrame(i));
  EXPECT_EQ(p_mirror->getInboxCount(), 50);
  p_mirror->turn();
  EXPECT_EQ(p_mirror->getInboxCount(), 46);
  qx::WorldManager::getInstance().draw();
  EXPECT_EQ(p_mirror->getFrameShown(), 3);
  int turns = 1;
  for (; p_mirror->getInboxCount() > 0; turns++) p_mirror->turn();
  EXPECT_EQ(turns, 13);
  qx::WorldManager::getInstance().draw();
  EXPECT_EQ(p_mirror->getFrameShown(), 49);

  // Three messages of 600 KB (update marks: cheap records): one a turn.
  for (int i = 0; i < 3; i++) deliver(*p_mirror, SERVER_SOCKET, std::string(600 << 10, 'U'));
  for (int left = 2; left >= 0; left--) {
    p_mirror->turn();
    EXPECT_EQ(p_mirror->getInboxCount(), left);
  }
  EXPECT_EQ(p_mirror->getWatchEnd(), qx::WorldMirror::WATCHING);
  EXPECT_EQ(p_mirror->getSkippedCount(), 0);
}

// Beyond watch_max_objects a watcher refuses new objects, with a line each, and hears nothing
// more of them.
TEST_F(WorldMirrorTest, AWatcherKeepsNoMoreCopiesThanItsLimit) {
  qx::Config::getInstance().loadConfig("watch_max_objects:3,");
  auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::WATCH);
  applyFormat(*p_mirror);
  for (int id = 1; id <= 5; id++) {
    std::string ship = shipCreate(id);
    p_mirror->apply(ship.data(), static_cast<int>(ship.size()));
  }
  EXPECT_EQ(p_mirror->getMirroredCount(), 3);
  EXPECT_EQ(p_mirror->getSkippedCount(), 2);
  EXPECT_TRUE(capture.has(
      "WorldMirror: Warning! An object beyond the 3 a watcher keeps (watch_max_objects) (object "
      "4); record skipped."));
  std::string change = "S" + words({5, 12, qx::POSITION}) + std::string(8, '\0');
  p_mirror->apply(change.data(), static_cast<int>(change.size()));
  EXPECT_EQ(p_mirror->getSkippedCount(), 2);
}

// A server that says nothing is waited for (the watcher says so), heard again when it speaks,
// and given up after watch_timeout.
TEST_F(WorldMirrorTest, AQuietServerIsWaitedForThenGivenUp) {
  qx::Config::getInstance().loadConfig("watch_timeout:3000,");
  auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::WATCH, SERVER_SOCKET, "example.org:7117");
  ASSERT_TRUE(waitUntil(
      [&] {
        p_mirror->turn();
        return p_mirror->isWaiting();
      },
      10));
  EXPECT_TRUE(capture.has(
      "WorldMirror: nothing from the server at example.org:7117 for 2 s; waiting for it."));
  EXPECT_EQ(p_mirror->getWatchEnd(), qx::WorldMirror::WATCHING);
  deliver(*p_mirror, SERVER_SOCKET, firstFrame(0));
  EXPECT_FALSE(p_mirror->isWaiting());
  EXPECT_TRUE(capture.has("WorldMirror: the server is heard again."));
  EXPECT_FALSE(qx::GameManager::getInstance().getGameOver());
  ASSERT_TRUE(waitUntil(
      [&] {
        p_mirror->turn();
        return p_mirror->getWatchEnd() != qx::WorldMirror::WATCHING;
      },
      10));
  EXPECT_EQ(p_mirror->getWatchEnd(), qx::WorldMirror::SERVER_QUIET);
  EXPECT_TRUE(qx::GameManager::getInstance().getGameOver());
  EXPECT_TRUE(capture.has(
      "WorldMirror: Error! Nothing came from the server for watch_timeout; the watch ends."));
}

// How a watch ends: as the server says, when it goes, or when what it sends cannot be shown.
// What came before the connection closed is shown first.
TEST_F(WorldMirrorTest, AWatchEndsAsTheServerSaysOrWhenItsStreamCannotBeShown) {
  std::vector<std::string> flood;
  for (int i = 0; i <= 3000; i++) flood.push_back(i == 0 ? firstFrame(i) : emptyFrame(i));
  struct Case {
    const char* name;
    std::vector<std::string> messages;
    bool closed;  // the server closes the connection after them
    qx::WorldMirror::WatchEnd end;
  };
  const Case cases[] = {
      {"the served game ends", {firstFrame(0), "G"}, true, qx::WorldMirror::SERVED_GAME_OVER},
      {"the server goes", {firstFrame(0), emptyFrame(1)}, true, qx::WorldMirror::SERVER_GONE},
      // Told before any format: a full game is the same to watchers of every build.
      {"the game is full", {"X"}, true, qx::WorldMirror::SERVER_FULL},
      {"a record of no kind", {firstFrame(0), "Z"}, false, qx::WorldMirror::STREAM_REFUSED},
      {"a record cut short",
       {qx::wire::formatRecord() + "C\x01"},
       false,
       qx::WorldMirror::STREAM_REFUSED},
      {"a format cut short", {"V"}, false, qx::WorldMirror::STREAM_REFUSED},
      {"two frames in a message",
       {firstFrame(0) + emptyFrame(1)},
       false,
       qx::WorldMirror::STREAM_REFUSED},
      {"more than a watcher can show", flood, false, qx::WorldMirror::STREAM_REFUSED},
  };
  qx::GameManager& game = qx::GameManager::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.setGameOver(false);
    auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::WATCH, SERVER_SOCKET, "here:1");
    for (const std::string& message : c.messages) deliver(*p_mirror, SERVER_SOCKET, message);
    if (c.closed) {
      qx::EventNetworkClose closed;
      closed.setSocket(SERVER_SOCKET);
      p_mirror->eventHandler(&closed);
      EXPECT_EQ(p_mirror->getWatchEnd(), qx::WorldMirror::WATCHING);  // not before it is shown
    }
    for (int turn = 0; turn < 10 && p_mirror->getWatchEnd() == qx::WorldMirror::WATCHING; turn++)
      p_mirror->turn();
    EXPECT_EQ(p_mirror->getWatchEnd(), c.end);
    EXPECT_TRUE(game.getGameOver());
    EXPECT_EQ(p_mirror->getInboxCount(), 0);
    qx::WorldManager::getInstance().markForDelete(p_mirror);
    qx::WorldManager::getInstance().update();
  }
}

// A watch opens with the number of the format the server speaks. A stream of another format, or
// one that opens with anything else, ends the watch at once with a line saying so, and nothing
// in it or after it is applied.
TEST_F(WorldMirrorTest, AWatcherRefusesAStreamOfAnotherFormat) {
  struct Case {
    const char* name;
    std::string message;
    const char* line;
  };
  const Case cases[] = {
      {"a later format", qx::wire::formatRecord(2) + shipCreate(1),
       "WorldMirror: Error! The server speaks watch format 2; this watcher reads format 1; the "
       "watch ends."},
      {"an earlier format", qx::wire::formatRecord(0) + emptyFrame(0),
       "WorldMirror: Error! The server speaks watch format 0; this watcher reads format 1; the "
       "watch ends."},
      {"no format", shipCreate(1) + emptyFrame(0),
       "WorldMirror: Error! The server's stream does not start with its watch format (a record of "
       "kind 67 came first); this watcher reads format 1; the watch ends."},
  };
  qx::GameManager& game = qx::GameManager::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.setGameOver(false);
    auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::WATCH, SERVER_SOCKET, "here:1");
    deliver(*p_mirror, SERVER_SOCKET, c.message);
    p_mirror->turn();
    EXPECT_EQ(p_mirror->getWatchEnd(), qx::WorldMirror::FORMAT_DIFFERS);
    EXPECT_TRUE(game.getGameOver());
    EXPECT_TRUE(capture.has(c.line));
    const std::string later = shipCreate(2);
    p_mirror->apply(later.data(), static_cast<int>(later.size()));
    qx::WorldManager::getInstance().draw();
    EXPECT_EQ(p_mirror->getMirroredCount(), 0);
    EXPECT_EQ(p_mirror->getFrameShown(), -1);
    qx::WorldManager::getInstance().markForDelete(p_mirror);
    qx::WorldManager::getInstance().update();
  }
}

// Three watchers are served; a fourth is told that the game is full and closed, rather than left
// waiting for ever.
TEST_F(WorldMirrorTest, ThreeWatchersAreServedAndAFourthIsToldTheGameIsFull) {
  ASSERT_EQ(nm.listen(0), 0);
  new Ship;
  new qx::WorldMirror(qx::WorldMirror::SERVE);
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < 4; i++) peers.push_back(std::make_unique<Peer>(nm.getListenPort()));
  int accepted = 0;
  ASSERT_TRUE(waitUntil([&] { return (accepted += nm.accept() >= 0) == 4; }, 5));
  EXPECT_EQ(nm.getConnectionCount(), 3);
  frame(*peers[0]);
  for (int i = 1; i < 3; i++) {
    std::vector<std::string> got;
    ASSERT_TRUE(waitUntil(
        [&] {
          for (std::string& m : peers[i]->take()) got.push_back(std::move(m));
          return !got.empty();
        },
        5));
    EXPECT_EQ(countKind(records(got), 'C'), 1) << "watcher " << i;
  }
  std::vector<std::string> told;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (std::string& m : peers[3]->take()) told.push_back(std::move(m));
        return peers[3]->closed();
      },
      5));
  EXPECT_EQ(told, std::vector<std::string>{"X"});
  const std::vector<std::string> lines = capture.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.rfind(
                                       "WorldMirror: the game is full; the watcher on socket ",
                                       0) == 0;
                          }),
            1);
}

// A watcher that goes away abruptly is found gone by the very send that serves it, in the middle
// of serving them all: the others are served on as if nothing happened.
// A watcher that stops saying how far it got (here: one that never reads, whose system would
// take the game's bytes for a long time yet) is dropped after network_send_timeout, with a reset
// and a line; one that says it is served on.
TEST_F(WorldMirrorTest, AWatcherThatNeverSaysHowFarItGotIsDropped) {
  qx::Config::getInstance().loadConfig("network_send_timeout:400,");
  ASSERT_EQ(nm.listen(0), 0);
  new Ship;
  new qx::WorldMirror(qx::WorldMirror::SERVE);
  Peer talking(nm.getListenPort()), silent(nm.getListenPort());
  ASSERT_TRUE(waitUntil([&] { return nm.accept() >= 0 && nm.getConnectionCount() == 2; }, 5));
  ASSERT_TRUE(waitUntil(
      [&] {
        talking.report();
        frame(talking);
        return nm.getConnectionCount() == 1;
      },
      10, 20));
  EXPECT_TRUE(waitUntil(
      [&] {
        silent.take();
        return silent.closed();
      },
      5));
  const std::vector<std::string> lines = capture.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.rfind("WorldMirror: the watcher on socket ", 0) == 0 &&
                                   line.find(" has not said how far it got for ") !=
                                       std::string::npos;
                          }),
            1);
  talking.take();
  EXPECT_FALSE(talking.closed());
  EXPECT_FALSE(frame(talking).empty());
}

// A watcher says how far it got at its first turn and then about once a second, not every turn.
TEST_F(WorldMirrorTest, AWatcherSaysHowFarItGotAboutOnceASecond) {
  ASSERT_EQ(nm.listen(0), 0);
  const int server_side = qxtest::dialLoopback(nm.getListenPort());
  ASSERT_GE(server_side, 0);
  int sock = -1;
  ASSERT_TRUE(waitUntil([&] { return (sock = nm.accept()) >= 0; }, 5));
  auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::WATCH, sock, "here:1");
  deliver(*p_mirror, sock, firstFrame(41));
  std::string got;
  auto reports = [&] {
    char buffer[256];
    ssize_t n;
    while ((n = recv(server_side, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) got.append(buffer, n);
    return got.size() / 9;
  };
  p_mirror->turn();
  ASSERT_TRUE(waitUntil([&] { return reports() == 1; }, 5));
  EXPECT_EQ(got, words({5}) + "R" + words({41}));
  p_mirror->turn();
  p_mirror->turn();
  EXPECT_EQ(reports(), 1u);
  EXPECT_TRUE(waitUntil(
      [&] {
        p_mirror->turn();
        return reports() == 2;
      },
      5));
  close(server_side);
}

TEST_F(WorldMirrorTest, AWatcherThatVanishesWhileServedLeavesTheOthersServed) {
  ASSERT_EQ(nm.listen(0), 0);
  new Ship;
  new qx::WorldMirror(qx::WorldMirror::SERVE);
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < 3; i++) peers.push_back(std::make_unique<Peer>(nm.getListenPort()));
  ASSERT_TRUE(waitUntil([&] { return nm.accept() >= 0 && nm.getConnectionCount() == 3; }, 5));
  frame(*peers[0]);
  for (int round = 0; round < 2; round++) {
    // The first watcher in the set, then the last.
    Peer& gone = round == 0 ? *peers[0] : *peers.back();
    gone.reset();
    int before = nm.getConnectionCount();
    // Drawn at once: the frame's send meets the reset.
    ASSERT_TRUE(waitUntil(
        [&] {
          qx::WorldManager::getInstance().draw();
          nm.frameTurn();
          return nm.getConnectionCount() == before - 1;
        },
        5, 5));
  }
  std::vector<std::string> got;
  ASSERT_TRUE(waitUntil(
      [&] {
        qx::WorldManager::getInstance().draw();
        nm.frameTurn();
        for (std::string& m : peers[1]->take()) got.push_back(std::move(m));
        return got.size() >= 3;
      },
      5, 5));
  EXPECT_EQ(nm.getConnectionCount(), 1);
}
// While a mirror listens, each batch is scattered from a seed it carries: a watcher given the
// batch makes the same particles, grain for grain.
TEST_F(WorldMirrorTest, ABatchScattersTheSameParticlesWhereverItIsReplayed) {
  static qx::ParticleBatch heard;
  qx::setParticleListener([](const qx::ParticleBatch& batch) { heard = batch; });
  qx::addParticleEffect(qx::SPARKS, qx::Vector(20, 10), 2, qx::YELLOW);
  qx::setParticleListener(nullptr);
  ASSERT_GE(heard.seed, 0);
  auto particles = [] {
    std::vector<std::string> made;
    qx::ObjectList all = qx::WorldManager::getInstance().getAllObjects(true);
    for (int i = 0; i < all.getCount(); i++) {
      auto* p = dynamic_cast<qx::Particle*>(all[i]);
      if (p == nullptr) continue;
      char text[160];
      std::snprintf(text, sizeof text, "%.6f %.6f %.6f %.6f %d %d %d", p->getPosition().getX(),
                    p->getPosition().getY(), p->getVelocity().getX(), p->getVelocity().getY(),
                    p->getAge(), p->getShape().getAlpha(), p->getShape().getRed());
      made.push_back(text);
    }
    return made;
  };
  std::vector<std::string> there = particles();
  ASSERT_EQ(there.size(), 100u);
  qx::WorldManager::getInstance().markForDelete(
      qx::WorldManager::getInstance().getAllObjects(true));
  qx::WorldManager::getInstance().update();
  std::rand();  // the random numbers are elsewhere now
  ASSERT_EQ(qx::addParticles(heard), 0);
  EXPECT_EQ(particles(), there);
}

namespace {

// Scatters a batch of particles at the first step (before that frame's world update) and
// another when it runs into something (during an update).
class Sparker : public qx::Object {
 public:
  Sparker() {
    setType("Sparker");
    setPosition(qx::Vector(10, 10));
    setVelocity(qx::Vector(1, 0));
    registerInterest(qx::STEP_EVENT);
  }
  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() == qx::STEP_EVENT && !m_stepped) {
      m_stepped = true;
      qx::addParticleEffect(qx::SPARKS, getPosition(), 1, qx::RED);
      return 1;
    }
    if (p_e->getType() == qx::COLLISION_EVENT) {
      qx::addParticleEffect(qx::SMOKE, getPosition(), 1, qx::GREEN);
      qx::addParticleEffect(qx::FIREWORKS, getPosition(), 1, qx::BLUE);
      setVelocity(qx::Vector());
      return 1;
    }
    return 0;
  }

 private:
  bool m_stepped = false;
};

// Every particle's place, size and colour, in a fixed order.
std::vector<std::string> particlePicture() {
  std::vector<std::string> picture;
  qx::ObjectList all = qx::WorldManager::getInstance().getAllObjects(true);
  for (int i = 0; i < all.getCount(); i++) {
    auto* p = dynamic_cast<qx::Particle*>(all[i]);
    if (p == nullptr) continue;
    char text[120];
    std::snprintf(text, sizeof text, "%.4f %.4f %.3f %d %d", p->getPosition().getX(),
                  p->getPosition().getY(), p->getShape().getSize(), p->getShape().getAlpha(),
                  p->getShape().getBlue());
    picture.push_back(text);
  }
  std::sort(picture.begin(), picture.end());
  return picture;
}

}  // namespace

// The watcher's world steps once for each of the server's frames, and what was scattered before
// or during a frame's update is scattered there on the same side of it: frame after frame the
// watcher's particles are where the server's are, however many of its own frames pass between.
TEST_F(WorldMirrorTest, AWatchersParticlesKeepStepWithTheServersFrames) {
  ASSERT_EQ(nm.listen(0), 0);
  new Sparker;
  auto* p_block = new qx::Object;
  p_block->setPosition(qx::Vector(14, 10));
  auto* p_mirror = new qx::WorldMirror(qx::WorldMirror::SERVE);
  Peer peer(nm.getListenPort());
  ASSERT_TRUE(waitUntil([&] { return nm.accept() >= 0; }, 5));
  std::vector<std::vector<std::string>> messages, pictures;
  for (int step = 0; step < 40; step++) {
    qx::EventStep event(step);
    qx::GameManager::getInstance().onEvent(&event);
    std::vector<std::string> got = frame(peer);
    ASSERT_EQ(got.size(), 1u);
    messages.push_back(got);
    pictures.push_back(particlePicture());
  }
  EXPECT_EQ(p_mirror->getFrameShown(), 39);
  // Sparks from the start, smoke and fireworks (with their trails) from the collision.
  EXPECT_GT(pictures[1].size(), 0u);
  EXPECT_GT(pictures[8].size(), pictures[1].size());

  qx::WorldManager::getInstance().shutDown();
  qxtest::startWorld();
  auto* p_watcher = new qx::WorldMirror(qx::WorldMirror::WATCH);
  EXPECT_EQ(qx::GameManager::getInstance().getStepping(), qx::GameManager::STEPPED_FROM_OUTSIDE);
  for (size_t i = 0; i < messages.size(); i++) {
    SCOPED_TRACE("frame " + std::to_string(i));
    p_watcher->apply(messages[i][0].data(), static_cast<int>(messages[i][0].size()));
    // The frame is drawn: the particles are where the server drew them.
    qx::WorldManager::getInstance().draw();
    EXPECT_EQ(p_watcher->getFrameShown(), static_cast<int>(i));
    ASSERT_EQ(particlePicture(), pictures[i]);
  }
  EXPECT_EQ(p_watcher->getSkippedCount(), 0);
  // Two frames in one message are refused: the world takes one step a message.
  std::string two = messages[0][0] + messages[1][0];
  p_watcher->apply(two.data(), static_cast<int>(two.size()));
  EXPECT_EQ(p_watcher->getSkippedCount(), 1);
  qx::WorldManager::getInstance().markForDelete(p_watcher);
  qx::WorldManager::getInstance().update();
  EXPECT_EQ(qx::GameManager::getInstance().getStepping(), qx::GameManager::LOOP_STEPS);
}
