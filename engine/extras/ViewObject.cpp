/*
 * Keeps a labelled value at a place in the view, draws it as framed text and carries it through a
 * byte stream. The setters record each change as a VALUE or APPEARANCE bit in the object's
 * modified set, and serialize uses those bits to choose what to write when it is given no
 * attributes. Events and deserialize change the fields through the same setters, so bits and
 * border row follow. The writing and reading halves must keep the same field order.
 */
#include "engine/extras/ViewObject.h"

#include <istream>
#include <ostream>

#include "engine/core/LogManager.h"
#include "engine/core/utility.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventView.h"
#include "engine/world/WorldManager.h"
#include "engine/world/byteStream.h"

namespace qx {

namespace {

Box view() {
  return WorldManager::getInstance().getView();
}

const char* yesNo(bool value) {
  return value ? "true" : "false";
}

}  // namespace

ViewObject::ViewObject()
    : m_value(0),
      m_draw_value(true),
      m_border(true),
      m_color(WHITE),
      m_location(UNDEFINED_LOCATION) {
  setSolidness(SPECTRAL);
  setAltitude(MAX_ALTITUDE);
  setType("ViewObject");
  setAlwaysDrawn();
  // The top row is left for the border, which starts out on.
  setPosition(Vector(view().getHorizontal() * 3 / 6, 1));
  // Set after setPosition(), which resets the location to undefined whenever it moves the object.
  m_location = TOP_CENTER;
  markModified(APPEARANCE);
  registerInterest(VIEW_EVENT);
  // Both bits start out set, so a first serialize() with no attributes writes the value and the
  // appearance in full.
  markModified(VALUE | APPEARANCE);
}

ViewObject::~ViewObject() = default;

int ViewObject::setPosition(Vector view_position) {
  // An unchanged position returns before the location is touched, so a placed object stays placed.
  if (view_position == getPosition()) return 0;
  m_location = UNDEFINED_LOCATION;
  int result = Object::setPosition(view_position);
  markModified(APPEARANCE);
  return result;
}

void ViewObject::setLocation(ViewObjectLocation location) {
  // This also keeps UNDEFINED_LOCATION, which is -1, from being used as an index into the table
  // below.
  if (location < TOP_LEFT || location > BOTTOM_RIGHT) {
    LogManager::getInstance().writeLog(
        "ViewObject::setLocation(): Warning! Location out of range (%d). Ignored.",
        static_cast<int>(location));
    return;
  }
  // The place comes from the view's size at this moment; a later change of that size moves the
  // object only when the location is set again.
  float w = view().getHorizontal();
  float h = view().getVertical();
  // Bordered objects keep a row free for the frame at the view's top and bottom edges.
  struct Place {
    float x;
    float y_bordered;
    float y_plain;
  };
  // Indexed by the location, so the rows must stay in the enum's order from TOP_LEFT to
  // BOTTOM_RIGHT. In a view 24 rows high a bordered bottom item sits at row 22, leaving row 23 for
  // the lower rule, while a plain one sits at row 23 itself.
  const Place places[] = {
      {w / 6, 1, 0},
      {w * 3 / 6, 1, 0},
      {w * 5 / 6, 1, 0},
      {w / 6, h * 0.5f, h * 0.5f - 1},
      {w * 0.5f, h * 0.5f, h * 0.5f - 1},
      {w * 5 / 6, h * 0.5f, h * 0.5f - 1},
      {w / 6, h - 2, h - 1},
      {w * 3 / 6, h - 2, h - 1},
      {w * 5 / 6, h - 2, h - 1},
  };
  const Place& place = places[location];
  setPosition(Vector(place.x, m_border ? place.y_bordered : place.y_plain));
  // setPosition() has just cleared the location if the object moved, so it is recorded only now.
  m_location = location;
  markModified(APPEARANCE);
}

void ViewObject::setDrawValue(bool draw_value) {
  if (draw_value == m_draw_value) return;
  m_draw_value = draw_value;
  markModified(APPEARANCE);
}

void ViewObject::setValue(int value) {
  if (value == m_value) return;
  m_value = value;
  markModified(VALUE);
}

void ViewObject::setBorder(bool border) {
  if (border == m_border) return;
  m_border = border;
  markModified(APPEARANCE);
  // Runs after m_border has changed, because setLocation() picks the row by it: without its
  // border, a top item goes from row 1 to row 0. An object placed by hand keeps its position.
  if (m_location != UNDEFINED_LOCATION) setLocation(m_location);
}

void ViewObject::setColor(Color color) {
  if (color == m_color) return;
  m_color = color;
  markModified(APPEARANCE);
}

void ViewObject::setViewString(std::string view_string) {
  if (view_string == m_view_string) return;
  // The label is also the tag that eventHandler() matches, so from here on the object answers to
  // view events with the new text.
  m_view_string = std::move(view_string);
  markModified(APPEARANCE);
}

int ViewObject::eventHandler(const Event* p_e) {
  if (p_e->getType() != VIEW_EVENT) return Object::eventHandler(p_e);
  auto p_view_event = dynamic_cast<const EventView*>(p_e);
  // The type is only a name, so the cast confirms that the event really is an EventView before its
  // fields are read.
  if (!p_view_event || p_view_event->getTag() != m_view_string) return 0;
  int value = p_view_event->getValue();
  // With a value of 10, an event carrying 5 gives 15 with the delta flag and 5 without it. An
  // event that leaves the value as it was marks nothing but still returns 1.
  setValue(p_view_event->getDelta() ? m_value + value : value);
  return 1;
}

int ViewObject::draw() {
  std::string text;
  if (m_border) text += ' ';
  text += m_view_string;
  if (m_draw_value) {
    text += ' ';
    text += toString(m_value);
  }
  if (m_border) text += ' ';

  DisplayManager& display = DisplayManager::getInstance();
  // The position is relative to the view while the drawing calls get world coordinates, so it is
  // converted on every draw; this keeps the item still on screen as the view scrolls.
  Vector where = viewToWorld(getPosition());
  int result = display.drawText(where, text, JUSTIFY_CENTER, m_color);
  if (!m_border) return result;

  // The count includes the padding spaces, so the rules are as wide as the padded text.
  int n = static_cast<int>(text.size());
  std::string rule(static_cast<size_t>(n), '-');
  float x = where.getX();
  float y = where.getY();
  result += display.drawText(Vector(x, y - 1), rule, JUSTIFY_CENTER, m_color);
  result += display.drawText(Vector(x, y + 1), rule, JUSTIFY_CENTER, m_color);
  // The bars stand n + 1 apart, leaving n cells between them. For " Score 7 " n is 9, which puts
  // the bars at x - 5 and x + 5.
  float left = x - static_cast<float>(n / 2) - 1;
  result += display.drawCharacter(Vector(left, y), '|', m_color, 0);
  result += display.drawCharacter(Vector(left + static_cast<float>(n) + 1, y), '|', m_color, 0);
  return result;
}

int ViewObject::serialize(std::ostream& stream, unsigned attr) {
  logger().writeLog(LOG_TRACE_FINE, "ViewObject::serialize(): serializing attributes");
  logger().writeLog(LOG_TRACE_FINE, "ViewObject::serialize(): attr is %u, modified is %u (%s)",
                    attr, getModified(), yesNo(getModified() != 0));
  // Taken before the object's part clears its own bits; it leaves these two alone.
  const std::uint32_t chosen = (attr != 0 ? attr : getModified()) & (VALUE | APPEARANCE);
  // The object's part goes first, then the value, then the appearance; deserialize() reads them in
  // this order.
  Object::serialize(stream, attr);
  if (chosen & VALUE) {
    logger().writeLog(LOG_ATTRIBUTES, "\tVALUE");
    bytes::put(stream, m_value);
  }
  if (chosen & APPEARANCE) writeAppearance(stream);
  // As for the object's part: what did not get out stays modified.
  if (stream.good()) setModified(getModified() & ~chosen);
  return checkStream("ViewObject::serialize()", stream);
}

// Label, border, colour, location, draw-value flag: readAppearance() takes them in exactly this
// order, so a change here needs the same change there.
void ViewObject::writeAppearance(std::ostream& stream) const {
  const LogManager& log = logger();
  log.writeLog(LOG_ATTRIBUTES, "\tAPPEARANCE");
  bytes::putString(stream, m_view_string);
  log.writeLog(LOG_ATTRIBUTES, "\tVIEW_STRING: %s", m_view_string.c_str());
  bytes::putBool(stream, m_border);
  log.writeLog(LOG_ATTRIBUTES, "\tBORDER: %s", yesNo(m_border));
  // Colour and location go out as 32-bit integers, the width the reader expects, whatever type the
  // enum has.
  bytes::put<std::int32_t>(stream, m_color);
  log.writeLog(LOG_ATTRIBUTES, "\tCOLOR: %s", toString(m_color).c_str());
  bytes::put<std::int32_t>(stream, m_location);
  log.writeLog(LOG_ATTRIBUTES, "\tLOCATION: %s", locationToString(m_location).c_str());
  bytes::putBool(stream, m_draw_value);
  log.writeLog(LOG_ATTRIBUTES, "\tDRAW_VALUE: %s", yesNo(m_draw_value));
}

int ViewObject::deserialize(std::istream& stream, unsigned* p_attr) {
  unsigned word = 0;
  int result = Object::deserialize(stream, &word);
  // Handed over before the result is checked, so the caller gets the word even when the object's
  // part failed.
  if (p_attr) *p_attr = word;
  if (result != 0) {
    logger().writeLog("ViewObject::deserialize(): Error calling Object::deserialize().");
    return result;
  }
  logger().writeLog(LOG_TRACE_FINE, "ViewObject::deserialize(): attr %u (%s)", word,
                    bitsToString(word).c_str());
  std::int32_t value = 0;
  // The word tells which parts follow. Without the VALUE bit nothing is read here, and a value
  // that cannot be read in full leaves the old one in place.
  if ((word & VALUE) && bytes::get(stream, value)) {
    setValue(value);
    logger().writeLog(LOG_ATTRIBUTES, "\tVALUE: %d", value);
  }
  // A value cut short ends the record: the appearance is not read.
  if ((word & APPEARANCE) && stream.good()) readAppearance(stream);
  // The setters marked what they changed (moving with the border marks the position too); a
  // view object just read matches its record, as the object's part already does.
  setModified(0);
  logger().writeLog(LOG_TRACE_FINE, "ViewObject::deserialize(): done checking all types.");
  return checkStream("ViewObject::deserialize()", stream);
}

// All five parts are read before any is applied, so that an appearance cut short (inside the
// label, say) leaves the view object's as it was.
void ViewObject::readAppearance(std::istream& stream) {
  std::uint64_t length = 0;
  std::string view_string;
  // Starts as CUT so that an unreadable length and a text that breaks off leave by the same
  // return.
  bytes::Text got = bytes::Text::CUT;
  if (bytes::getLength(stream, length)) got = bytes::getText(stream, length, view_string);
  if (got == bytes::Text::CUT) return;
  bool border = false;
  std::int32_t color = 0;
  std::int32_t location = 0;
  bool draw_value = false;
  if (!bytes::getBool(stream, border) || !bytes::get(stream, color) ||
      !bytes::get(stream, location) || !bytes::getBool(stream, draw_value))
    return;
  const LogManager& log = logger();
  // Only the label is given up here: the object keeps its old one and still takes the other four
  // parts.
  if (got == bytes::Text::NO_ROOM) {
    log.writeLog("ViewObject::deserialize(): Error! Cannot allocate %llu bytes.",
                 static_cast<unsigned long long>(length));
  } else {
    setViewString(view_string);
    log.writeLog(LOG_ATTRIBUTES, "\tVIEW_STRING: %s", view_string.c_str());
  }
  setBorder(border);
  log.writeLog(LOG_ATTRIBUTES, "\tBORDER: %s", yesNo(border));
  setColor(static_cast<Color>(color));
  log.writeLog(LOG_ATTRIBUTES, "\tCOLOR: %s", toString(static_cast<Color>(color)).c_str());
  // Follows the border, so that the row chosen suits the border just read.
  setLocation(static_cast<ViewObjectLocation>(location));
  log.writeLog(LOG_ATTRIBUTES, "\tLOCATION: %s",
               locationToString(static_cast<ViewObjectLocation>(location)).c_str());
  setDrawValue(draw_value);
  log.writeLog(LOG_ATTRIBUTES, "\tDRAW_VALUE: %s", yesNo(draw_value));
}

std::string locationToString(ViewObjectLocation location) {
  switch (location) {
    case TOP_LEFT:
      return "top-left";
    case TOP_CENTER:
      return "top-center";
    case TOP_RIGHT:
      return "top-right";
    case CENTER_LEFT:
      return "center-left";
    case CENTER_CENTER:
      return "center-center";
    case CENTER_RIGHT:
      return "center-right";
    case BOTTOM_LEFT:
      return "bot-left";
    case BOTTOM_CENTER:
      return "bot-center";
    case BOTTOM_RIGHT:
      return "bot-right";
    // readAppearance() casts whatever number the stream held, so values outside the enum's names
    // do reach this point.
    default:
      return "unknown";
  }
}

}  // namespace qx
