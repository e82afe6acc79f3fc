// One object's playback of a sprite: the frame shown now and how many draws it has been shown.
// Points to a sprite it does not own.
#pragma once

#include <iosfwd>
#include <string>

#include "engine/world/Box.h"
#include "engine/world/Vector.h"

namespace qx {

class Sprite;

class Animation {
 public:
  Animation();

  // Plays a sprite from its first frame; its label becomes the animation's name.
  void setSprite(Sprite* p_sprite);
  Sprite* getSprite() const { return m_p_sprite; }
  int getIndex() const { return m_index; }
  void setIndex(int index) { m_index = index; }
  // -1 freezes the animation on its current frame.
  int getSlowdownCount() const { return m_slowdown_count; }
  void setSlowdownCount(int slowdown_count) { m_slowdown_count = slowdown_count; }
  std::string getName() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }

  // Draws the current frame centred on a world position and moves the animation on.
  int draw(Vector position);
  // The box the sprite covers relative to the object's position.
  Box getBox() const;
  // "sprite <name>, frame_idx <index>".
  std::string toString() const;

  // The name (the sprite's label), the index and the slowdown count; the sprite itself is not
  // written, and reading binds none: that is the object's work. Both return 0, or -1 (logged)
  // when the stream is no longer good or the name's length cannot be had; an animation read
  // only in part keeps its old values.
  int serialize(std::ostream& stream) const;
  int deserialize(std::istream& stream);

 private:
  Sprite* m_p_sprite;
  int m_index;
  int m_slowdown_count;
  std::string m_name;
};

}  // namespace qx
