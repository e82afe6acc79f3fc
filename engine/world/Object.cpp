/*
 * Holds the state of one game object and keeps the managers that index it informed as it changes.
 * The constructor enters the object in the world; the destructor drops its event interests and any
 * running path search, then takes it out. Setters for type, position, solidness, altitude,
 * activity and visibility tell the scene graph first and store the new value afterwards. A search
 * begun by findPath is answered by a path event: eventHandler stores the path, and calls to
 * followPath then steer the object from waypoint to waypoint.
 */
#include "engine/world/Object.h"

#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/events/EventPath.h"
#include "engine/events/InputManager.h"
#include "engine/events/NetworkManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/world/PathFind.h"
#include "engine/world/PathManager.h"
#include "engine/world/WorldManager.h"
#include "engine/world/geometry.h"

namespace qx {

int Object::s_next_id = 1;

namespace {

SceneGraph& sceneGraph() {
  return WorldManager::getInstance().getSceneGraph();
}

// The manager that keeps interest lists for an event type.
Manager& managerFor(const std::string& event_type) {
  // Registering and unregistering both choose the manager here, so an interest is withdrawn where
  // it was entered. A type that no other manager claims goes to the world manager.
  if (event_type == KEYBOARD_EVENT || event_type == MOUSE_EVENT) return InputManager::getInstance();
  if (event_type == STEP_EVENT) return GameManager::getInstance();
  if (NetworkManager::isNetworkEvent(event_type)) return NetworkManager::getInstance();
  return WorldManager::getInstance();
}

// The id after `id`: the 32-bit counter wraps from the largest int to the smallest rather than
// overflowing (an id as high as that can come from outside, in a record).
int idAfter(int id) {
  return static_cast<int>(static_cast<unsigned>(id) + 1u);
}

int drawId(int& next_id) {
  int id = next_id;
  next_id = idAfter(next_id);
  return id;
}

}  // namespace

Object::Object()
    : m_id(drawId(s_next_id)),
      m_is_active(true),
      m_is_visible(true),
      m_no_soft(false),
      m_follow_path(false),
      m_always_drawn(false),
      m_solidness(HARD),
      m_box(Vector(-0.5f, -0.5f), 0.99f, 0.99f),
      m_position(1, 1),
      m_speed(0),
      m_altitude(2),
      m_avoid_collisions(false),
      m_modified(ALL_OBJECT_ATTRIBUTES),
      m_type("(Undefined)"),
      m_p_path_find(nullptr),
      m_event_count(0) {
  m_shape.setType(UNDEFINED_SHAPE);
  if (WorldManager::getInstance().insertObject(this) == -1) {
    LogManager::getInstance().writeLog("Object::Object(): Error! Unable to add %p to game world.",
                                       static_cast<void*>(this));
  }
}

Object::~Object() {
  // Works from the back of the list. A failed unregisterInterest leaves the list as it was, so the
  // name is dropped here; otherwise the loop would try the same one without end.
  while (m_event_count > 0) {
    if (unregisterInterest(m_event_name[m_event_count - 1]) != 0) {
      m_event_name.pop_back();
      m_event_count--;
    }
  }
  releasePathFind();
  if (WorldManager::getInstance().removeObject(this) == -1) {
    LogManager::getInstance().writeLog(
        "Object::~Object(): Error! Unable to remove %p from game world.", static_cast<void*>(this));
  }
}

void Object::setId(int id) {
  if (id == m_id) return;
  // Keeps the counter ahead of ids given from outside, so the next object does not draw the same
  // one: with the counter at 5, setId(9) moves it to 10, while setId(3) leaves it alone.
  if (id >= s_next_id) s_next_id = idAfter(id);
  m_id = id;
  mark(ID);
}

void Object::setType(std::string type) {
  // The scene graph is told while the object still reports its old type, and before the string is
  // moved from.
  sceneGraph().updateType(this, type);
  m_type = std::move(type);
  mark(TYPE);
}

int Object::setPosition(Vector position) {
  if (position == m_position) return 0;
  // Must come before the assignment below: the grid works out which cells to leave from the
  // position the object still has.
  sceneGraph().updatePosition(this, position);
  m_position = position;
  mark(POSITION);
  return 0;
}

int Object::eventHandler(const Event* p_e) {
  if (p_e->getType() != PATH_EVENT) return 0;
  auto p_path_event = dynamic_cast<const EventPath*>(p_e);
  if (!p_path_event) {
    LogManager::getInstance().writeLog(
        "Object::eventHandler(): Error! Dynamic cast to EventPath failed.");
    return 0;
  }
  if (p_path_event->getStatus() == PATH_FOUND) {
    // The path goes in first, because setFollowPath aims at its current waypoint.
    setPath(p_path_event->getPath());
    setFollowPath(true);
  }
  // The search is over whatever its status, so it is released even when no path was found.
  releasePathFind();
  return 1;
}

int Object::findPath(Vector goal, Object* p_target) {
  PathManager& paths = PathManager::getInstance();
  if (!paths.isStarted()) {
    LogManager::getInstance().writeLog(
        "Object::findPath(): Error! Path manager not started; no search for Object %d.", m_id);
    return -1;
  }
  // An object has at most one search, so a new one replaces the old. With the path manager not
  // started, the return above leaves an existing search in place.
  releasePathFind();
  m_p_path_find = new PathFind(this, goal, p_target);
  paths.addPathFind(m_p_path_find);
  return 0;
}

int Object::findPath(Object* p_target) {
  if (!p_target) return -1;
  return findPath(p_target->getPosition(), p_target);
}

// The object owns its search. It is taken from the path manager before being deleted, and the null
// pointer makes a repeated call do nothing.
void Object::releasePathFind() {
  if (!m_p_path_find) return;
  PathManager::getInstance().removePathFind(m_p_path_find);
  delete m_p_path_find;
  m_p_path_find = nullptr;
}

int Object::setSolidness(Solidness solidness) {
  if (solidness == m_solidness) return 0;
  // The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295, which is above
  // SPECTRAL.
  if (static_cast<std::uint32_t>(solidness) > SPECTRAL) {
    LogManager::getInstance().writeLog(
        "Object::setSolidness(): Solidness %d not one of HARD, SOFT or SPECTRAL.",
        static_cast<int>(solidness));
    return -1;
  }
  // A refusal by the scene graph leaves the object's own value unchanged and unmarked, so the two
  // still agree.
  if (sceneGraph().updateSolidness(this, solidness) == -1) return -1;
  m_solidness = solidness;
  mark(SOLIDNESS);
  return 0;
}

void Object::setAvoidCollisions(bool avoid) {
  m_avoid_collisions = avoid;
  mark(AVOID_COLLISIONS);
}

int Object::setAltitude(int altitude) {
  if (altitude == m_altitude) return 0;
  if (altitude < 0 || altitude > MAX_ALTITUDE) {
    LogManager::getInstance().writeLog(
        "Object::setAltitude(): Altitude %d not in range [%d,%d].  Ignored.", altitude, 0,
        MAX_ALTITUDE);
    return -1;
  }
  if (sceneGraph().updateAltitude(this, altitude) == -1) return -1;
  m_altitude = altitude;
  mark(ALTITUDE);
  return 0;
}

void Object::setDirection(Vector direction) {
  direction.normalize();
  m_direction = direction;
  mark(DIRECTION);
}

void Object::setVelocity(Vector velocity) {
  // The magnitude has to be taken before normalizing, which discards it: (3,4) becomes speed 5 and
  // direction (0.6,0.8).
  m_speed = velocity.getMagnitude();
  velocity.normalize();
  m_direction = velocity;
  mark(SPEED | DIRECTION);
}

void Object::setAcceleration(Vector acceleration) {
  m_acceleration = acceleration;
  mark(ACCELERATION);
}

int Object::setActive(bool active) {
  if (active == m_is_active) return 0;
  if (sceneGraph().updateActive(this, active) == -1) return -1;
  m_is_active = active;
  mark(ACTIVE);
  return 0;
}

void Object::setBox(Box box) {
  if (box == m_box) return;
  SceneGraph& scene_graph = sceneGraph();
  // The object leaves with its old box and re-enters with the new one, since the box decides which
  // grid cells list it.
  scene_graph.removeObject(this);
  m_box = box;
  scene_graph.insertObject(this);
  mark(BOX);
}

int Object::setSprite(std::string label) {
  Sprite* p_sprite = ResourceManager::getInstance().getSprite(label);
  if (!p_sprite) {
    LogManager::getInstance().writeLog("Object::setSprite(): Warning! Sprite '%s' not found",
                                       label.c_str());
    return -1;
  }
  m_animation.setSprite(p_sprite);
  // Going through setBox refiles the object under the size of its new sprite.
  setBox(m_animation.getBox());
  return 0;
}

void Object::setAnimation(Animation animation, bool set_box) {
  m_animation = std::move(animation);
  mark(ANIMATION);
  if (set_box) setBox(m_animation.getBox());
}

int Object::draw() {
  int result = m_animation.draw(m_position);
  if (m_shape.getType() != UNDEFINED_SHAPE) m_shape.draw(m_position);
  // Only the animation's result is returned; the shape's drawing does not affect it.
  return result;
}

void Object::setShape(Shape shape) {
  m_shape = shape;
  mark(SHAPE);
}

void Object::setFollowPath(bool follow) {
  m_follow_path = follow;
  if (!m_path.isDone()) {
    Vector toward = m_path.current() - m_position;
    toward.normalize();
    setDirection(toward);
  }
  mark(FOLLOW_PATH);
}

void Object::setSpeed(float speed) {
  m_speed = speed;
  mark(SPEED);
}

Vector Object::getVelocity() const {
  Vector velocity = m_direction;
  velocity.scale(m_speed);
  return velocity;
}

int Object::setVisible(bool visible) {
  if (visible == isVisible()) return 0;
  if (sceneGraph().updateVisible(this, visible) == -1) return -1;
  m_is_visible = visible;
  mark(VISIBLE);
  return 0;
}

void Object::setNoSoft(bool no_soft) {
  m_no_soft = no_soft;
  mark(NO_SOFT);
}

void Object::setPath(Path path) {
  m_path = std::move(path);
  mark(PATH);
}

Vector Object::predictPosition() const {
  return m_position + getVelocity();
}

// A waypoint counts as reached within 0.75 of the speed: at speed 2, reach is 6 and the limit 1.5.
// The object is then placed exactly on it and the loop looks at the next, so one call can pass
// several close waypoints. Farther off, it only turns towards the waypoint.
void Object::followPath() {
  if (!m_follow_path) return;
  while (!m_path.isDone()) {
    Vector waypoint = m_path.current();
    float reach = m_speed * 3.0f;
    if (distance(m_position, waypoint) > reach * 0.25) {
      Vector toward = waypoint - m_position;
      toward.normalize();
      setDirection(toward);
      return;
    }
    setPosition(waypoint);
    m_path.next();
    mark(PATH);
  }
  // A zero direction makes getVelocity zero although the speed is kept. The path is done by now,
  // so setFollowPath does not aim the object again.
  setDirection(Vector());
  setFollowPath(false);
}

void Object::applyAcceleration() {
  if (m_acceleration.isZero()) return;
  setVelocity(getVelocity() + m_acceleration);
}

int Object::registerInterest(std::string event_type) {
  if (m_event_count == MAX_OBJ_EVENTS) {
    LogManager::getInstance().writeLog(
        "Object::registerInterest(): maximum (%d) reached, cannot register for event '%s'",
        MAX_OBJ_EVENTS, event_type.c_str());
    return -1;
  }
  // The name is recorded only once the manager has accepted, so the list holds just what must be
  // withdrawn later.
  if (managerFor(event_type).registerInterest(this, event_type) == -1) return -1;
  m_event_name.push_back(std::move(event_type));
  m_event_count++;
  mark(EVENTS);
  return 0;
}

// Takes the name by value: the destructor passes an element of the very list that is erased from
// below. Only the first match is removed, and m_event_count is kept equal to the list's length.
int Object::unregisterInterest(std::string event_type) {
  int found = -1;
  for (int i = 0; i < m_event_count; i++) {
    if (m_event_name[i] == event_type) {
      found = i;
      break;
    }
  }
  if (found < 0) {
    LogManager::getInstance().writeLog(
        "Object::unregisterInterest(): event '%s' not previously registered", event_type.c_str());
    return -1;
  }
  if (managerFor(event_type).unregisterInterest(this, event_type) == -1) return -1;
  m_event_name.erase(m_event_name.begin() + found);
  m_event_count--;
  mark(EVENTS);
  return 0;
}

}  // namespace qx
