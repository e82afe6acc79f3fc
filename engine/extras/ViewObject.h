// A heads-up display item: a label and an optional integer value drawn as text at one of nine
// places of the view, optionally framed by '-' and '|'. Its position is relative to the view,
// so it stays put when the view scrolls. A "qx-view" event whose tag is the label changes the
// value. It is an ordinary world object: created with new, deleted by the world.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "engine/display/Color.h"
#include "engine/world/Object.h"

namespace qx {

enum ViewObjectLocation : std::int32_t {
  UNDEFINED_LOCATION = -1,  // placed directly with setPosition()
  TOP_LEFT,
  TOP_CENTER,
  TOP_RIGHT,
  CENTER_LEFT,
  CENTER_CENTER,
  CENTER_RIGHT,
  BOTTOM_LEFT,
  BOTTOM_CENTER,
  BOTTOM_RIGHT,
};

// The view object's own bits of the modified set, above the object's. Plain numbers, so that
// they combine with the object's ObjectAttribute bits.
inline constexpr std::uint32_t VALUE = 0x40000;
inline constexpr std::uint32_t APPEARANCE = 0x80000;  // label, border, colour, location, draw-value

class ViewObject : public Object {
 public:
  // Spectral, at the top altitude, typed "ViewObject", bordered, white, at the top centre.
  ViewObject();
  ~ViewObject() override;

  // A view position. A new position forgets the location (UNDEFINED_LOCATION); the same one
  // changes nothing. Returns the object's result.
  int setPosition(Vector view_position) override;
  // A "qx-view" event with the label as its tag sets the value (or adds to it, with the delta
  // flag) and returns 1; another tag returns 0. Other events go to the object.
  int eventHandler(const Event* p_e) override;
  // The text, centred on the position, and the border around it. The sum of the draw calls'
  // results: 0 when everything was drawn.
  int draw() override;
  // The object's record, then VALUE (the value) and APPEARANCE (label, border, colour, location,
  // draw-value flag) when chosen by the object's rule: in `attr`, or modified when `attr` is 0.
  int serialize(std::ostream& stream, unsigned attr = 0) override;
  // Reads both parts back through the setters. A label whose length cannot be had is skipped.
  // Afterwards the view object counts as unmodified, as a plain object does.
  [[nodiscard]] int deserialize(std::istream& stream, unsigned* p_attr = nullptr) override;

  // Moves to one of the nine places, always; out-of-range values are refused with a warning.
  virtual void setLocation(ViewObjectLocation location);
  virtual void setDrawValue(bool draw_value = true);
  virtual void setValue(int value);
  // A placed object moves its row with the border, to keep the frame inside the view.
  virtual void setBorder(bool border);
  virtual void setColor(Color color);
  virtual void setViewString(std::string view_string);

  ViewObjectLocation getLocation() const { return m_location; }
  bool getDrawValue() const { return m_draw_value; }
  int getValue() const { return m_value; }
  bool getBorder() const { return m_border; }
  Color getColor() const { return m_color; }
  std::string getViewString() const { return m_view_string; }

 private:
  void markModified(std::uint32_t attribute) { setModified(getModified() | attribute); }
  void writeAppearance(std::ostream& stream) const;
  void readAppearance(std::istream& stream);

  std::string m_view_string;
  std::int32_t m_value;
  bool m_draw_value;
  bool m_border;
  Color m_color;
  ViewObjectLocation m_location;
};

// "top-left" ... "bot-right"; "unknown" for UNDEFINED_LOCATION and anything out of range.
std::string locationToString(ViewObjectLocation location);

}  // namespace qx
