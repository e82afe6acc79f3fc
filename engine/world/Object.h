// The base of everything that lives in the game world. An object puts itself into the world
// when it is constructed and takes itself out when destroyed; create objects with new and let
// the world delete them (markForDelete). Setters that decide where the world files an object
// (activity, visibility, altitude, solidness, type, position, box) tell the scene graph first.
// Derived classes override eventHandler() to react to events and draw() to draw themselves.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Shape.h"
#include "engine/resources/Animation.h"
#include "engine/world/Box.h"
#include "engine/world/Path.h"
#include "engine/world/Solidness.h"
#include "engine/world/Vector.h"

namespace qx {

class Event;
class PathFind;

// Attributes, as bits of the modified set and of serialization. Derived classes use bits from
// 0x40000 on.
enum ObjectAttribute : std::uint32_t {
  ID = 0x1,
  ACTIVE = 0x2,
  VISIBLE = 0x4,
  EVENTS = 0x8,
  BOX = 0x10,
  POSITION = 0x20,
  TYPE = 0x40,
  ANIMATION = 0x80,
  ALTITUDE = 0x100,
  SOLIDNESS = 0x200,
  NO_SOFT = 0x400,
  SPEED = 0x800,
  DIRECTION = 0x1000,
  ACCELERATION = 0x2000,
  SHAPE = 0x4000,
  PATH = 0x8000,
  FOLLOW_PATH = 0x10000,
  AVOID_COLLISIONS = 0x20000,
};
const std::uint32_t ALL_OBJECT_ATTRIBUTES = 0x3ffff;

const int MAX_ALTITUDE = 4;
const int MAX_OBJ_EVENTS = 100;

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  virtual void setType(std::string type);
  // Places the object without collision checks (moving with collisions is
  // WorldManager::moveObject). Always 0.
  virtual int setPosition(Vector position);
  // 1 when the event was handled, 0 when ignored. The base takes path results.
  virtual int eventHandler(const Event* p_e);
  virtual int setSolidness(Solidness solidness);
  virtual void setAvoidCollisions(bool avoid = true);
  virtual int setAltitude(int altitude);
  // Stored normalized; zero stays zero.
  virtual void setDirection(Vector direction);
  // Speed becomes the vector's length and direction the vector normalized.
  virtual void setVelocity(Vector velocity);
  virtual void setAcceleration(Vector acceleration);
  virtual bool isVisible() const { return m_is_visible; }
  virtual int setActive(bool active = true);
  virtual void setBox(Box box);
  // Shows the loaded sprite with this label and takes its size as the box. -1 when there is
  // no such sprite (nothing changes then).
  virtual int setSprite(std::string label);
  // Plays a copy of the animation, and takes its size as the box when `set_box` is true.
  virtual void setAnimation(Animation animation, bool set_box = true);
  // Draws the object's animation at its position; returns what that drawing returned.
  virtual int draw();
  // Writes the attribute word and then the attributes it names, in the record's fixed order
  // (ObjectSerialization.cpp): those in `attr`, or with `attr` 0 those modified since the last
  // write. Every attribute written leaves the modified set. 0, or -1 (logged) when the stream
  // is no longer good.
  virtual int serialize(std::ostream& stream, unsigned attr = 0);
  // Reads a record and applies its attributes through the setters, so the world files the
  // object as if the game had set them; values a setter refuses leave the old ones. The word
  // read goes to *p_attr when given. Afterwards the object counts as unmodified. 0, or -1
  // (logged) when the stream ran out or failed, or a type name could not be had.
  [[nodiscard]] virtual int deserialize(std::istream& stream, unsigned* p_attr = nullptr);
  virtual void setModified(std::uint32_t modified) { m_modified = modified; }
  virtual std::uint32_t getModified() const { return m_modified; }
  virtual void setShape(Shape shape);
  virtual void setFollowPath(bool follow = true);

  int getId() const { return m_id; }
  // A new id; later objects get ids above it.
  void setId(int id);
  // The id the next object will get.
  static int getNextId() { return s_next_id; }
  // Later objects get ids from `id` on, when it lies above the next id; never lower, so that the
  // ids in use stay unique. A replay starts its game's objects at the ids they had.
  static void skipIdsTo(int id) {
    if (id > s_next_id) s_next_id = id;
  }
  std::string getType() const { return m_type; }
  Vector getPosition() const { return m_position; }
  Vector getDirection() const { return m_direction; }
  float getSpeed() const { return m_speed; }
  void setSpeed(float speed);
  // Direction scaled by speed.
  Vector getVelocity() const;
  Vector getAcceleration() const { return m_acceleration; }
  int getAltitude() const { return m_altitude; }
  Solidness getSolidness() const { return m_solidness; }
  bool isSolid() const { return m_solidness == HARD || m_solidness == SOFT; }
  bool isActive() const { return m_is_active; }
  int setVisible(bool visible = true);
  // Drawn every frame wherever the view is (heads-up displays, for instance): such an object
  // is positioned in view cells, so the view's box says nothing about whether it shows.
  void setAlwaysDrawn(bool always = true) { m_always_drawn = always; }
  bool isAlwaysDrawn() const { return m_always_drawn; }
  Box getBox() const { return m_box; }
  Animation getAnimation() const { return m_animation; }
  Shape getShape() const { return m_shape; }
  bool getNoSoft() const { return m_no_soft; }
  // When set, SOFT objects block this one.
  void setNoSoft(bool no_soft = true);
  bool getAvoidCollisions() const { return m_avoid_collisions; }
  bool isModified() const { return m_modified != 0; }
  Path getPath() const { return m_path; }
  void setPath(Path path);
  bool getFollowPath() const { return m_follow_path; }

  // Starts a search for a way from here to `goal` (whole cells) around HARD objects; with a
  // target, the search also ends where this object's box would touch the target's. The result
  // comes as a "qx-path" event, several frames later for a long way; the default handler then
  // follows the path and releases the search. A search already running is replaced. 0, or -1
  // when the path manager is not running.
  int findPath(Vector goal, Object* p_target = nullptr);
  // Towards another object: until this one's box touches it.
  int findPath(Object* p_target);
  // The search in progress, or null.
  PathFind* getPathFind() const { return m_p_path_find; }

  // Where the object will be after this frame's move: position + direction * speed.
  Vector predictPosition() const;
  // The per-frame steps the world runs after moving the object.
  void followPath();
  void applyAcceleration();

  // Registers with the manager that keeps the event type (input, game, network or world).
  int registerInterest(std::string event_type);
  int unregisterInterest(std::string event_type);
  int getEventCount() const { return m_event_count; }

 protected:
  // Gives back the id the constructor just drew, for objects that go without one.
  static void takeBackId() { s_next_id--; }
  // From the constructor: the object goes without an id (id 0), and the id it drew is given
  // back, so that the objects after it get the ids they would have had without it.
  void goWithoutId() {
    setId(0);
    takeBackId();
  }

 private:
  // The record's attributes with how each is written and read back (ObjectSerialization.cpp).
  struct Record;

  void mark(std::uint32_t attribute) { m_modified |= attribute; }
  // Takes the search off the path manager's list and deletes it.
  void releasePathFind();

  static int s_next_id;

  // What movement, collisions and drawing read every frame comes first, so that for most
  // objects it shares one cache line.
  int m_id;
  bool m_is_active;
  bool m_is_visible;
  bool m_no_soft;
  bool m_follow_path;
  bool m_always_drawn;
  Solidness m_solidness;
  Box m_box;
  Vector m_position;
  Vector m_direction;
  float m_speed;
  Vector m_acceleration;
  int m_altitude;
  bool m_avoid_collisions;
  std::uint32_t m_modified;
  std::string m_type;
  Animation m_animation;
  Shape m_shape;
  Path m_path;
  PathFind* m_p_path_find;  // owned
  int m_event_count;
  // The event types registered, in order, at most MAX_OBJ_EVENTS. Most objects register for
  // none or one, so the names grow with use rather than taking room for a hundred each.
  std::vector<std::string> m_event_name;
};

}  // namespace qx
