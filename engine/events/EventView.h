// Tells the view objects with a tag to show a new value, or to add to the one they show.
#pragma once

#include "engine/events/Event.h"

namespace qx {

class EventView : public Event {
 public:
  EventView(std::string tag = "", int value = 0, bool delta = false);

  std::string getTag() const { return m_tag; }
  void setTag(std::string tag) { m_tag = std::move(tag); }
  int getValue() const { return m_value; }
  void setValue(int value) { m_value = value; }
  bool getDelta() const { return m_delta; }
  void setDelta(bool delta) { m_delta = delta; }

 private:
  std::string m_tag;
  int m_value;
  bool m_delta;
};

}  // namespace qx
