// Snake: steer with the arrow keys (or W A S D) to the blinking food; each bite makes the snake
// longer and is worth ten points. Leaving the field or biting the snake's own body ends the
// round. R plays again, Q quits. Shows sprites (the head and the food), a view object (the
// score) and sound effects.
#include <cstdlib>
#include <deque>

#include "common/example.h"
#include "engine/Quorvex.h"

namespace {

const char* const SCORE = "Score";
const int FRAMES_PER_MOVE = 3;
const int GROWTH_PER_BITE = 3;

// On a field of 80 by 24, x is 0 to 79 and y is 1 to 23. The field must be more than one row high,
// or the remainder divides by zero. The snake's cells are not consulted.
qx::Vector randomCell() {
  qx::Box field = qx::WorldManager::getInstance().getBoundary();
  // Row 0 holds the score.
  return qx::Vector(
      static_cast<float>(std::rand() % static_cast<int>(field.getHorizontal())),
      static_cast<float>(1 + std::rand() % static_cast<int>(field.getVertical() - 1)));
}

void playSound(const char* label) {
  if (qx::Sound* p_sound = qx::ResourceManager::getInstance().getSound(label)) p_sound->play(false);
}

// One Food serves every round: a bite moves it instead of deleting it, and a restart leaves it
// where it is.
class Food : public qx::Object {
 public:
  Food() {
    setType("Food");
    setSolidness(qx::SOFT);
    setSprite("food");
    setPosition(randomCell());
  }
  // Somewhere else, away from where it was eaten.
  void moveElsewhere() { setPosition(randomCell()); }
};

// Only the head is a world object; the body is a list of cells, nearest the head first. Food and
// the edge are therefore noticed through events, but a self-bite by comparing cells in crawl().
class Snake : public qx::Object {
 public:
  Snake() {
    setType("Snake");
    setSolidness(qx::SOFT);
    setSprite("head");
    qx::Box field = qx::WorldManager::getInstance().getBoundary();
    setPosition(qx::Vector(field.getHorizontal() / 4, field.getVertical() / 2));
    registerInterest(qx::STEP_EVENT);
    registerInterest(qx::KEYBOARD_EVENT);
  }

  bool isAlive() const { return m_alive; }

  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() == qx::STEP_EVENT) {
      // Moves on frames 3, 6, 9 and so on; a dead snake no longer counts them.
      if (m_alive && ++m_frames % FRAMES_PER_MOVE == 0) crawl();
      return 1;
    }
    if (p_e->getType() == qx::KEYBOARD_EVENT) {
      steer(static_cast<const qx::EventKeyboard*>(p_e));
      return 1;
    }
    if (p_e->getType() == qx::COLLISION_EVENT) {
      qx::Object* p_other = example::otherObject(static_cast<const qx::EventCollision*>(p_e), this);
      if (m_alive && p_other->getType() == "Food") bite(static_cast<Food*>(p_other));
      return 1;
    }
    if (p_e->getType() == qx::OUT_EVENT) {
      die();
      return 1;
    }
    return 0;
  }

  int draw() override {
    qx::DisplayManager& display = qx::DisplayManager::getInstance();
    for (const qx::Vector& at : m_body)
      display.drawCharacter(at, 'o', m_alive ? qx::GREEN : qx::RED);
    return qx::Object::draw();  // the head's sprite
  }

 private:
  // Only records the turn; crawl() applies it. The check is against the heading last moved in, not
  // the pending one: going right, Up then Left between two moves leaves Up pending, since Left
  // still opposes right.
  void steer(const qx::EventKeyboard* p_key) {
    if (p_key->getKeyboardAction() != qx::KEY_PRESSED) return;
    qx::Vector turn;
    switch (p_key->getKey()) {
      case qx::Keyboard::UPARROW:
      case qx::Keyboard::W:
        turn = qx::Vector(0, -1);
        break;
      case qx::Keyboard::DOWNARROW:
      case qx::Keyboard::S:
        turn = qx::Vector(0, 1);
        break;
      case qx::Keyboard::LEFTARROW:
      case qx::Keyboard::A:
        turn = qx::Vector(-1, 0);
        break;
      case qx::Keyboard::RIGHTARROW:
      case qx::Keyboard::D:
        turn = qx::Vector(1, 0);
        break;
      default:
        return;
    }
    // Never straight back into the body.
    if (turn.getX() != -m_heading.getX() || turn.getY() != -m_heading.getY()) m_next_heading = turn;
  }

  void crawl() {
    m_heading = m_next_heading;
    qx::Vector next = getPosition() + m_heading;
    // Exact comparison works because body cells are copies of earlier head positions and each step
    // is one whole cell. The tail counts too, even if this move would free it. Dying here returns
    // before the head or body has changed.
    for (const qx::Vector& at : m_body) {
      if (at.getX() == next.getX() && at.getY() == next.getY()) {
        die();
        return;
      }
    }
    // The cell being left joins the body, so this must come before moveObject changes the
    // position. Pushing first also means pop_back never meets an empty list.
    m_body.push_front(getPosition());
    // While growth is owed the tail stays: after a bite, three moves each add a cell, then the
    // length holds.
    if (m_growing > 0)
      m_growing--;
    else
      m_body.pop_back();
    // Through the world, so that food on the way raises a collision and the edge an "out".
    qx::WorldManager::getInstance().moveObject(this, next);
  }

  // Adds to growth still owed: a bite with 1 left makes it 4.
  void bite(Food* p_food) {
    m_growing += GROWTH_PER_BITE;
    qx::LogManager::getInstance().writeLog("Snake: a bite.");
    p_food->moveElsewhere();
    playSound("eat");
    qx::EventView points(SCORE, 10, true);
    qx::WorldManager::getInstance().onEvent(&points);
  }

  void die() {
    // A further event after the crash must not log, sound or spark again.
    if (!m_alive) return;
    m_alive = false;
    qx::LogManager::getInstance().writeLog("Snake: crashed, %d long.",
                                           static_cast<int>(m_body.size()) + 1);
    playSound("crash");
    qx::addParticleEffect(qx::SPARKS, getPosition(), 2, qx::RED);
  }

  std::deque<qx::Vector> m_body{qx::Vector(0, 0)};
  qx::Vector m_heading{1, 0};
  qx::Vector m_next_heading{1, 0};
  int m_growing = 2;
  int m_frames = 0;
  bool m_alive = true;
};

// Starts rounds, ends the game on Q and says what to do once the snake is dead.
class Round : public qx::Object {
 public:
  Round() {
    setType("Round");
    setSolidness(qx::SPECTRAL);
    setAlwaysDrawn(true);
    setAltitude(qx::MAX_ALTITUDE);
    registerInterest(qx::KEYBOARD_EVENT);
    start();
  }

  int eventHandler(const qx::Event* p_e) override {
    if (p_e->getType() != qx::KEYBOARD_EVENT) return 0;
    const auto* p_key = static_cast<const qx::EventKeyboard*>(p_e);
    if (p_key->getKeyboardAction() != qx::KEY_PRESSED) return 0;
    if (p_key->getKey() == qx::Keyboard::Q) qx::GameManager::getInstance().setGameOver();
    if (p_key->getKey() == qx::Keyboard::R && !m_p_snake->isAlive()) {
      // Marked while the pointer still names the dead snake; start() then overwrites it, so draw()
      // and the next key press ask the new one.
      qx::WorldManager::getInstance().markForDelete(m_p_snake);
      start();
    }
    return 1;
  }

  int draw() override {
    if (m_p_snake->isAlive()) return 0;
    example::drawRoundOver("Crash!");
    return 0;
  }

 private:
  // A new Snake brings its own starting heading, growth and frame count, so only the score needs
  // resetting.
  void start() {
    m_p_snake = new Snake;
    qx::EventView reset(SCORE, 0, false);
    qx::WorldManager::getInstance().onEvent(&reset);
  }

  Snake* m_p_snake = nullptr;
};

bool loadAssets() {
  qx::ResourceManager& resources = qx::ResourceManager::getInstance();
  // Zero means loaded. The chain stops at the first failure, and the false result makes play()
  // shut the engine down and return 1.
  return resources.loadSprite("sprites/head-spr.txt", "head") == 0 &&
         resources.loadSprite("sprites/food-spr.txt", "food") == 0 &&
         resources.loadSound("sounds/eat.wav", "eat") == 0 &&
         resources.loadSound("sounds/crash.wav", "crash") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  return example::play(argc, argv, [] {
    // Comes before any object is made, because Food and Snake name their sprites in their
    // constructors.
    if (!loadAssets()) {
      std::fprintf(stderr, "snake: the sprites and sounds could not be loaded (see quorvex.log)\n");
      return false;
    }
    // Made before Round, whose constructor already sends the score reset.
    auto* p_score = new qx::ViewObject;
    p_score->setViewString(SCORE);
    p_score->setLocation(qx::TOP_RIGHT);
    p_score->setColor(qx::YELLOW);
    new Food;
    new Round;
    return true;
  });
}
