// Waypoints to visit in order, with a cursor on the current one. Objects follow a path one
// step per frame (Object::followPath).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/world/Vector.h"

namespace qx {

class Path {
 public:
  Path() : m_cursor(0) {}
  explicit Path(std::vector<Vector> waypoints) : m_waypoints(std::move(waypoints)), m_cursor(0) {}

  // The waypoint at the cursor, or (0, 0) when the path is done.
  Vector current() const;
  // Moves the cursor on by one, never past the end.
  void next();
  bool isDone() const { return m_cursor >= static_cast<int>(m_waypoints.size()); }

  // Replaces the waypoints; the cursor stays where it was.
  void setWaypoints(std::vector<Vector> waypoints) { m_waypoints = std::move(waypoints); }
  const std::vector<Vector>& getWaypoints() const { return m_waypoints; }
  int getCursor() const { return m_cursor; }
  void setCursor(int cursor) { m_cursor = cursor; }
  int getCount() const { return static_cast<int>(m_waypoints.size()); }

  // Each waypoint as "(x,y)" followed by "|".
  std::string toString() const;

  // The number of waypoints (8 bytes), then each as a vector; the cursor is not written, and a
  // path read back starts at its first waypoint. Reading stops where the stream ends, whatever
  // count it claimed. Both return 0, or -1 (logged) when the stream is no longer good.
  int serialize(std::ostream& stream) const;
  int deserialize(std::istream& stream);

 private:
  std::vector<Vector> m_waypoints;
  int m_cursor;
};

}  // namespace qx
