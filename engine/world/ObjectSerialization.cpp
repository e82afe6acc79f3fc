// An object's record: one attribute word, then each attribute whose bit is in it, in the fixed
// order of the table below (which is not the order of the bits: DIRECTION comes before SPEED
// and FOLLOW_PATH before PATH). Each attribute's writing and reading stand side by side, so the
// two cannot drift apart. Reading goes through the setters, so the scene graph follows; an
// attribute whose bytes did not all arrive is not applied at all, and ends the reading.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/LogManager.h"
#include "engine/core/utility.h"
#include "engine/world/Object.h"
#include "engine/world/byteStream.h"

namespace qx {

namespace {

const char* yesNo(bool value) {
  return value ? "true" : "false";
}

unsigned long long wide(std::uint64_t length) {
  return static_cast<unsigned long long>(length);
}

}  // namespace

struct Object::Record {
  // What one reading has seen so far, for the attributes that depend on others.
  struct Reading {
    bool has_box = false;
    Box box;
  };
  // Reading returns false only to abandon the record (a type name that cannot be had).
  struct Attribute {
    std::uint32_t bit;
    void (*write)(Object& o, std::ostream& stream);
    bool (*read)(Object& o, std::istream& stream, Reading& reading);
  };
  static const Attribute ATTRIBUTES[];

  static void writeEvents(Object& o, std::ostream& stream);
  static bool readEvents(Object& o, std::istream& stream, Reading&);
  static bool readType(Object& o, std::istream& stream, Reading&);
  static bool readAnimation(Object& o, std::istream& stream, Reading& reading);
  // Withdraws every interest, the last registered first. A name the manager no longer holds
  // (registered twice, withdrawn once) is dropped all the same, or the loop would never end.
  static void withdrawInterests(Object& o);
};

void Object::Record::writeEvents(Object& o, std::ostream& stream) {
  bytes::put<std::int32_t>(stream, o.m_event_count);
  logger().writeLog(LOG_ATTRIBUTES, "\tEVENTS: %d", o.m_event_count);
  for (int i = 0; i < o.m_event_count; i++) {
    const std::string& name = o.m_event_name[i];
    bytes::putString(stream, name);
    logger().writeLog(LOG_ATTRIBUTES, "\t\t%s (size %d)", name.c_str(),
                      static_cast<int>(name.size()));
  }
}

void Object::Record::withdrawInterests(Object& o) {
  while (o.m_event_count > 0) {
    if (o.unregisterInterest(o.m_event_name[o.m_event_count - 1]) != 0) {
      o.m_event_name.pop_back();
      o.m_event_count--;
      o.mark(EVENTS);
    }
  }
}

namespace {

// One name of a record's EVENTS list as it came: none when its length could not be had.
struct EventName {
  std::uint64_t length;
  bool had_room;
  std::string name;
};

// Reads the list's names. False when the stream ended first: the list did not all come.
bool takeEventNames(std::istream& stream, std::int32_t count, std::vector<EventName>& names) {
  // Every name takes at least its 8-byte length from the stream, so however large the count,
  // the loop ends with the stream.
  for (std::int32_t i = 0; i < count; i++) {
    EventName entry{0, false, {}};
    if (!bytes::getLength(stream, entry.length)) return false;
    bytes::Text got = bytes::getText(stream, entry.length, entry.name);
    if (got == bytes::Text::CUT) return false;
    entry.had_room = got == bytes::Text::READ;
    names.push_back(std::move(entry));
  }
  return true;
}

}  // namespace

// The whole list is read before the interests change: a list cut short leaves them as they
// were.
bool Object::Record::readEvents(Object& o, std::istream& stream, Reading&) {
  std::int32_t count = 0;
  std::vector<EventName> names;
  if (!bytes::get(stream, count) || !takeEventNames(stream, count, names)) return true;
  withdrawInterests(o);
  const LogManager& log = logger();
  log.writeLog(LOG_ATTRIBUTES, "\tEVENTS: %d", count);
  for (const EventName& entry : names) {
    log.writeLog(LOG_ATTRIBUTES, "\t\tsize %llu", wide(entry.length));
    if (!entry.had_room) {
      log.writeLog("Object::deserialize(): Error! Cannot allocate %llu bytes.", wide(entry.length));
      continue;
    }
    if (o.registerInterest(entry.name) != 0)
      log.writeLog("Object::deserialize(): Error! Register interest: %s", entry.name.c_str());
    log.writeLog(LOG_ATTRIBUTES, "\t\t%s (size %llu)", entry.name.c_str(), wide(entry.length));
  }
  return true;
}

bool Object::Record::readType(Object& o, std::istream& stream, Reading&) {
  std::uint64_t length = 0;
  if (!bytes::getLength(stream, length)) return true;
  std::string type;
  bytes::Text got = bytes::getText(stream, length, type);
  if (got == bytes::Text::NO_ROOM) {
    logger().writeLog("Object::deserialize(): Error! Cannot allocate %llu bytes.", wide(length));
    return false;
  }
  if (got == bytes::Text::CUT) return true;
  o.setType(type);
  logger().writeLog(LOG_ATTRIBUTES, "\tTYPE: %s", type.c_str());
  return true;
}

bool Object::Record::readAnimation(Object& o, std::istream& stream, Reading& reading) {
  Animation animation;
  if (animation.deserialize(stream) != 0) return true;
  // The name binds the sprite again (which restarts the slowdown count); the frame read is
  // kept. Without a loaded sprite of that name the object is left without one. The box is set
  // once, to the one the animation ends with: a box changed on the way and back would move the
  // object behind the others at its altitude, and change the order they are drawn in.
  const int index = animation.getIndex();
  o.setAnimation(animation, false);
  if (!animation.getName().empty() && o.setSprite(animation.getName()) == 0) {
    o.m_animation.setIndex(index);
  } else {
    o.setBox(o.m_animation.getBox());
  }
  // The animation brings its box along, but a box in the same record is the sender's own (one
  // set apart from the sprite, say) and has the last word.
  if (reading.has_box) o.setBox(reading.box);
  logger().writeLog(LOG_ATTRIBUTES, "\tANIMATION: %s", o.m_animation.toString().c_str());
  return true;
}

// Small attributes: a value read whole is applied and logged.
const Object::Record::Attribute Object::Record::ATTRIBUTES[] = {
    {ID,
     [](Object& o, std::ostream& s) {
       bytes::put<std::int32_t>(s, o.m_id);
       logger().writeLog(LOG_ATTRIBUTES, "\tID: %d", o.m_id);
     },
     [](Object& o, std::istream& s, Reading&) {
       std::int32_t id = 0;
       if (!bytes::get(s, id)) return true;
       logger().writeLog(LOG_ATTRIBUTES, "\tID: %d", id);
       o.setId(id);
       return true;
     }},
    {ACTIVE,
     [](Object& o, std::ostream& s) {
       bytes::putBool(s, o.m_is_active);
       logger().writeLog(LOG_ATTRIBUTES, "\tACTIVE: %s", yesNo(o.m_is_active));
     },
     [](Object& o, std::istream& s, Reading&) {
       bool active = false;
       if (!bytes::getBool(s, active)) return true;
       o.setActive(active);
       logger().writeLog(LOG_ATTRIBUTES, "\tACTIVE: %s", yesNo(active));
       return true;
     }},
    {VISIBLE,
     [](Object& o, std::ostream& s) {
       bytes::putBool(s, o.isVisible());
       logger().writeLog(LOG_ATTRIBUTES, "\tVISIBLE: %s", yesNo(o.isVisible()));
     },
     [](Object& o, std::istream& s, Reading&) {
       bool visible = false;
       if (!bytes::getBool(s, visible)) return true;
       o.setVisible(visible);
       logger().writeLog(LOG_ATTRIBUTES, "\tVISIBLE: %s", yesNo(visible));
       return true;
     }},
    {EVENTS, writeEvents, readEvents},
    {BOX,
     [](Object& o, std::ostream& s) {
       o.m_box.serialize(s);
       logger().writeLog(LOG_ATTRIBUTES, "\tBOX: %s", o.m_box.toString().c_str());
     },
     [](Object& o, std::istream& s, Reading& reading) {
       Box box;
       if (box.deserialize(s) != 0) return true;
       o.setBox(box);
       reading.has_box = true;
       reading.box = box;
       logger().writeLog(LOG_ATTRIBUTES, "\tBOX: %s", box.toString().c_str());
       return true;
     }},
    {POSITION,
     [](Object& o, std::ostream& s) {
       o.m_position.serialize(s);
       logger().writeLog(LOG_ATTRIBUTES, "\tPOSITION: %s", o.m_position.toString().c_str());
     },
     [](Object& o, std::istream& s, Reading&) {
       Vector position;
       if (position.deserialize(s) != 0) return true;
       o.setPosition(position);
       logger().writeLog(LOG_ATTRIBUTES, "\tPOSITION: %s", position.toString().c_str());
       return true;
     }},
    {TYPE,
     [](Object& o, std::ostream& s) {
       bytes::putString(s, o.m_type);
       logger().writeLog(LOG_ATTRIBUTES, "\tTYPE: %s", o.m_type.c_str());
     },
     readType},
    {ANIMATION,
     [](Object& o, std::ostream& s) {
       o.m_animation.serialize(s);
       logger().writeLog(LOG_ATTRIBUTES, "\tANIMATION: %s", o.m_animation.toString().c_str());
     },
     readAnimation},
    {ALTITUDE,
     [](Object& o, std::ostream& s) {
       bytes::put<std::int32_t>(s, o.m_altitude);
       logger().writeLog(LOG_ATTRIBUTES, "\tALTITUDE: %d", o.m_altitude);
     },
     [](Object& o, std::istream& s, Reading&) {
       std::int32_t altitude = 0;
       if (!bytes::get(s, altitude)) return true;
       o.setAltitude(altitude);
       logger().writeLog(LOG_ATTRIBUTES, "\tALTITUDE: %d", altitude);
       return true;
     }},
    {SOLIDNESS,
     [](Object& o, std::ostream& s) {
       bytes::put<std::int32_t>(s, o.m_solidness);
       logger().writeLog(LOG_ATTRIBUTES, "\tSOLIDNESS: %s",
                         solidnessToString(o.m_solidness).c_str());
     },
     [](Object& o, std::istream& s, Reading&) {
       std::int32_t solidness = 0;
       if (!bytes::get(s, solidness)) return true;
       Solidness value = static_cast<Solidness>(solidness);
       o.setSolidness(value);
       logger().writeLog(LOG_ATTRIBUTES, "\tSOLIDNESS: %s", solidnessToString(value).c_str());
       return true;
     }},
    {NO_SOFT,
     [](Object& o, std::ostream& s) {
       bytes::putBool(s, o.m_no_soft);
       logger().writeLog(LOG_ATTRIBUTES, "\tNO_SOFT: %s", yesNo(o.m_no_soft));
     },
     [](Object& o, std::istream& s, Reading&) {
       bool no_soft = false;
       if (!bytes::getBool(s, no_soft)) return true;
       o.setNoSoft(no_soft);
       logger().writeLog(LOG_ATTRIBUTES, "\tNO_SOFT: %s", yesNo(no_soft));
       return true;
     }},
    {DIRECTION,
     [](Object& o, std::ostream& s) {
       o.m_direction.serialize(s);
       logger().writeLog(LOG_ATTRIBUTES, "\tDIRECTION: %s", o.m_direction.toString().c_str());
     },
     [](Object& o, std::istream& s, Reading&) {
       Vector direction;
       if (direction.deserialize(s) != 0) return true;
       o.setDirection(direction);
       logger().writeLog(LOG_ATTRIBUTES, "\tDIRECTION: %s", direction.toString().c_str());
       return true;
     }},
    {SPEED,
     [](Object& o, std::ostream& s) {
       bytes::put(s, o.m_speed);
       logger().writeLog(LOG_ATTRIBUTES, "\tSPEED: %f", static_cast<double>(o.m_speed));
     },
     [](Object& o, std::istream& s, Reading&) {
       float speed = 0;
       if (!bytes::get(s, speed)) return true;
       o.setSpeed(speed);
       logger().writeLog(LOG_ATTRIBUTES, "\tSPEED: %f", static_cast<double>(speed));
       return true;
     }},
    {ACCELERATION,
     [](Object& o, std::ostream& s) {
       o.m_acceleration.serialize(s);
       logger().writeLog(LOG_ATTRIBUTES, "\tACCELERATION: %s", o.m_acceleration.toString().c_str());
     },
     [](Object& o, std::istream& s, Reading&) {
       Vector acceleration;
       if (acceleration.deserialize(s) != 0) return true;
       o.setAcceleration(acceleration);
       logger().writeLog(LOG_ATTRIBUTES, "\tACCELERATION: %s", acceleration.toString().c_str());
       return true;
     }},
    {SHAPE,
     [](Object& o, std::ostream& s) {
       o.m_shape.serialize(s);
       logger().writeLog(LOG_ATTRIBUTES, "\tSHAPE: %s", o.m_shape.toString().c_str());
     },
     [](Object& o, std::istream& s, Reading&) {
       // A copy, so that a CUSTOM colour keeps the bytes the record does not carry.
       Shape shape = o.m_shape;
       if (shape.deserialize(s) != 0) return true;
       o.setShape(shape);
       logger().writeLog(LOG_ATTRIBUTES, "\tSHAPE: %s", shape.toString().c_str());
       return true;
     }},
    {FOLLOW_PATH,
     [](Object& o, std::ostream& s) {
       bytes::putBool(s, o.m_follow_path);
       logger().writeLog(LOG_ATTRIBUTES, "\tFOLLOW_PATH: %s", yesNo(o.m_follow_path));
     },
     [](Object& o, std::istream& s, Reading&) {
       bool follow = false;
       if (!bytes::getBool(s, follow)) return true;
       o.setFollowPath(follow);
       logger().writeLog(LOG_ATTRIBUTES, "\tFOLLOW_PATH: %s", yesNo(follow));
       return true;
     }},
    {PATH,
     [](Object& o, std::ostream& s) {
       o.m_path.serialize(s);
       logger().writeLog(LOG_ATTRIBUTES, "\tPATH: %s", o.m_path.toString().c_str());
     },
     [](Object& o, std::istream& s, Reading&) {
       Path path;
       if (path.deserialize(s) != 0) return true;
       logger().writeLog(LOG_ATTRIBUTES, "\tPATH: %s", path.toString().c_str());
       o.setPath(std::move(path));
       return true;
     }},
    {AVOID_COLLISIONS,
     [](Object& o, std::ostream& s) {
       bytes::putBool(s, o.m_avoid_collisions);
       logger().writeLog(LOG_ATTRIBUTES, "\tAVOID_COLLISIONS: %s", yesNo(o.m_avoid_collisions));
     },
     [](Object& o, std::istream& s, Reading&) {
       bool avoid = false;
       if (!bytes::getBool(s, avoid)) return true;
       o.setAvoidCollisions(avoid);
       logger().writeLog(LOG_ATTRIBUTES, "\tAVOID_COLLISIONS: %s", yesNo(avoid));
       return true;
     }},
};

int Object::serialize(std::ostream& stream, unsigned attr) {
  const LogManager& log = logger();
  log.writeLog(LOG_TRACE_FINE, "Object::serialize(): attr is %u, modified is %u (%s)", attr,
               m_modified, yesNo(m_modified != 0));
  log.writeLog(LOG_ATTRIBUTES, "\t%s", bitsToString(attr).c_str());
  // Nothing asked for means what changed, a derived class's bits included.
  const std::uint32_t chosen = attr != 0 ? attr : m_modified;
  bytes::put<std::uint32_t>(stream, chosen);
  for (const Record::Attribute& attribute : Record::ATTRIBUTES) {
    if (!(chosen & attribute.bit)) continue;
    attribute.write(*this, stream);
    // A change that did not get out stays modified, to go with the next record.
    if (stream.good()) m_modified &= ~attribute.bit;
  }
  return checkStream("Object::serialize()", stream);
}

int Object::deserialize(std::istream& stream, unsigned* p_attr) {
  unsigned word = 0;
  bytes::get<std::uint32_t>(stream, word);  // none there: the record names nothing
  if (p_attr) *p_attr = word;
  const LogManager& log = logger();
  log.writeLog(LOG_TRACE_FINE, "Object::deserialize(): attr %u (%s)", word,
               bitsToString(word).c_str());
  Record::Reading reading;
  for (const Record::Attribute& attribute : Record::ATTRIBUTES) {
    if (!(word & attribute.bit)) continue;
    if (!attribute.read(*this, stream, reading)) return -1;
    // An attribute whose bytes did not all come was left alone, and the record ends with it:
    // nothing after it is read or applied.
    if (!stream.good()) break;
  }
  // The setters marked what they changed; an object just read matches its record.
  m_modified = 0;
  log.writeLog(LOG_TRACE_FINE, "Object::deserialize(): done checking all types.");
  return checkStream("Object::deserialize()", stream);
}

}  // namespace qx
