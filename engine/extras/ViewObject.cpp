#include "engine/extras/ViewObject.h"

#include "engine/core/LogManager.h"
#include "engine/core/utility.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventView.h"
#include "engine/world/WorldManager.h"

namespace qx {

namespace {

Box view() {
  return WorldManager::getInstance().getView();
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
  m_location = TOP_CENTER;
  markModified(APPEARANCE);
  registerInterest(VIEW_EVENT);
  markModified(VALUE | APPEARANCE);
}

ViewObject::~ViewObject() = default;

int ViewObject::setPosition(Vector view_position) {
  if (view_position == getPosition()) return 0;
  m_location = UNDEFINED_LOCATION;
  int result = Object::setPosition(view_position);
  markModified(APPEARANCE);
  return result;
}

void ViewObject::setLocation(ViewObjectLocation location) {
  if (location < TOP_LEFT || location > BOTTOM_RIGHT) {
    LogManager::getInstance().writeLog(
        "ViewObject::setLocation(): Warning! Location out of range (%d). Ignored.",
        static_cast<int>(location));
    return;
  }
  float w = view().getHorizontal();
  float h = view().getVertical();
  // Bordered objects keep a row free for the frame at the view's top and bottom edges.
  struct Place {
    float x;
    float y_bordered;
    float y_plain;
  };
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
  if (m_location != UNDEFINED_LOCATION) setLocation(m_location);
}

void ViewObject::setColor(Color color) {
  if (color == m_color) return;
  m_color = color;
  markModified(APPEARANCE);
}

void ViewObject::setViewString(std::string view_string) {
  if (view_string == m_view_string) return;
  m_view_string = std::move(view_string);
  markModified(APPEARANCE);
}

int ViewObject::eventHandler(const Event* p_e) {
  if (p_e->getType() != VIEW_EVENT) return Object::eventHandler(p_e);
  auto p_view_event = dynamic_cast<const EventView*>(p_e);
  if (!p_view_event || p_view_event->getTag() != m_view_string) return 0;
  int value = p_view_event->getValue();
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
  Vector where = viewToWorld(getPosition());
  int result = display.drawText(where, text, JUSTIFY_CENTER, m_color);
  if (!m_border) return result;

  int n = static_cast<int>(text.size());
  std::string rule(static_cast<size_t>(n), '-');
  float x = where.getX();
  float y = where.getY();
  result += display.drawText(Vector(x, y - 1), rule, JUSTIFY_CENTER, m_color);
  result += display.drawText(Vector(x, y + 1), rule, JUSTIFY_CENTER, m_color);
  float left = x - static_cast<float>(n / 2) - 1;
  result += display.drawCharacter(Vector(left, y), '|', m_color, 0);
  result += display.drawCharacter(Vector(left + static_cast<float>(n) + 1, y), '|', m_color, 0);
  return result;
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
    default:
      return "unknown";
  }
}

}  // namespace qx
