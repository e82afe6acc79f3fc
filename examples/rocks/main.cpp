// Rocks: rocks fall from the sky and the ship at the bottom dodges them with the arrow keys
// (or A and D). Every rock that reaches the ground counts; the first that hits the ship ends
// the round. R plays again, Q quits.
#include <algorithm>
#include <cstdlib>

#include "common/example.h"
#include "engine/Quorvex.h"

namespace {

const char* const DODGED = "Dodged";

// Whether a round is being played; rocks and the ship read it.
bool g_playing = false;

class Ship : public qx::Object {
 public:
  Ship() {
    setType("Ship");
    setSolidness(qx::SOFT);
    setBox(qx::Box(qx::Vector(-1, 0), 3, 1));
    qx::WorldManager& world = qx::WorldManager::getInstance();
    setPosition(qx::Vector(world.getBoundary().getHorizontal() / 2, bottomRow()));
    registerInterest(qx::KEYBOARD_EVENT);
  }
  static float bottomRow() {
    return qx::WorldManager::getInstance().getBoundary().getVertical() - 2;
  }

  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() != qx::KEYBOARD_EVENT) return 0;
    const auto* p_key = static_cast<const qx::EventKeyboard*>(p_e);
    qx::Keyboard::Key key = p_key->getKey();
    int direction = (key == qx::Keyboard::LEFTARROW || key == qx::Keyboard::A)    ? -1
                    : (key == qx::Keyboard::RIGHTARROW || key == qx::Keyboard::D) ? 1
                                                                                  : 0;
    if (direction == 0) return 0;
    // Moving while the key is down, stopping when it comes up.
    bool down = p_key->getKeyboardAction() != qx::KEY_RELEASED;
    setVelocity(qx::Vector(down ? direction * 0.7f : 0, 0));
    return 1;
  }

  int draw() override {
    qx::DisplayManager& display = qx::DisplayManager::getInstance();
    qx::Vector at = getPosition();
    display.drawCharacter(at + qx::Vector(-1, 0), '/', qx::CYAN);
    display.drawCharacter(at, 'A', qx::WHITE);
    display.drawCharacter(at + qx::Vector(1, 0), '\\', qx::CYAN);
    return 0;
  }
};

class Rock : public qx::Object {
 public:
  explicit Rock(float speed) {
    setType("Rock");
    setSolidness(qx::SOFT);
    float width = qx::WorldManager::getInstance().getBoundary().getHorizontal();
    setPosition(qx::Vector(static_cast<float>(std::rand() % static_cast<int>(width)), 0));
    setVelocity(qx::Vector(0, speed));
  }

  int eventHandler(const qx::Event* p_e) override {
    qx::WorldManager& world = qx::WorldManager::getInstance();
    if (p_e->getType() == qx::OUT_EVENT) {  // reached the ground
      world.markForDelete(this);
      if (g_playing) {
        qx::EventView dodged(DODGED, 1, true);
        world.onEvent(&dodged);
      }
      return 1;
    }
    if (p_e->getType() == qx::COLLISION_EVENT && g_playing) {
      qx::Object* p_other = example::otherObject(static_cast<const qx::EventCollision*>(p_e), this);
      if (p_other->getType() == "Ship") {
        g_playing = false;
        qx::LogManager::getInstance().writeLog("Rocks: the ship is hit.");
        qx::addParticleEffect(qx::SPARKS, p_other->getPosition(), 3, qx::YELLOW);
        world.markForDelete(p_other);
        world.markForDelete(this);
      }
      return 1;
    }
    return 0;
  }

  int draw() override {
    return qx::DisplayManager::getInstance().drawCharacter(getPosition(), 'O', qx::RED);
  }
};

// Sends rocks down, faster and more often as the round goes on, and shows how to go on once
// the ship is hit.
class Sky : public qx::Object {
 public:
  Sky() {
    setType("Sky");
    setSolidness(qx::SPECTRAL);
    setAlwaysDrawn(true);
    setAltitude(qx::MAX_ALTITUDE);
    registerInterest(qx::STEP_EVENT);
    registerInterest(qx::KEYBOARD_EVENT);
    startRound();
  }

  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() == qx::STEP_EVENT) {
      if (g_playing) step();
      return 1;
    }
    if (p_e->getType() == qx::KEYBOARD_EVENT) {
      const auto* p_key = static_cast<const qx::EventKeyboard*>(p_e);
      if (p_key->getKeyboardAction() != qx::KEY_PRESSED) return 0;
      if (p_key->getKey() == qx::Keyboard::Q) qx::GameManager::getInstance().setGameOver();
      if (p_key->getKey() == qx::Keyboard::R && !g_playing) startRound();
      return 1;
    }
    return 0;
  }

  int draw() override {
    if (g_playing) return 0;
    example::drawRoundOver("The ship is hit!");
    return 0;
  }

 private:
  void startRound() {
    g_playing = true;
    m_frames = 0;
    new Ship;
    qx::EventView reset(DODGED, 0, false);
    qx::WorldManager::getInstance().onEvent(&reset);
  }

  void step() {
    m_frames++;
    // A rock every 12 frames at first, down to one every 3; a little faster each time.
    int every = std::max(3, 12 - m_frames / 150);
    if (m_frames % every == 0)
      new Rock(0.25f + 0.15f * static_cast<float>(std::rand() % 100) / 100 +
               static_cast<float>(m_frames) / 6000);
  }

  int m_frames = 0;
};

}  // namespace

int main(int argc, char** argv) {
  return example::play(argc, argv, [] {
    auto* p_dodged = new qx::ViewObject;
    p_dodged->setViewString(DODGED);
    p_dodged->setLocation(qx::TOP_LEFT);
    p_dodged->setColor(qx::GREEN);
    new Sky;
    return true;
  });
}
