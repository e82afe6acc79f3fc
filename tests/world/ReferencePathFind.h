// The path search written out the plain way, as the tests' yardstick for qx::PathFind: open and
// closed lists are growable arrays searched by linear scans, the node graph is rows of nodes, and
// every blocked test asks the world again. Slow on purpose (each step scans both lists); the
// engine's search must give the same answers, step for step.
#pragma once

#include <utility>
#include <vector>

#include "engine/world/Path.h"
#include "engine/world/Vector.h"

namespace qx {
class Object;
}

namespace qxtest {

class ReferencePathFind {
 public:
  // Same set-up as qx::PathFind: start at the object's position and the goal, both truncated,
  // over a graph as large as the world boundary; none when the start lies outside it.
  ReferencePathFind(qx::Object* p_object, qx::Vector goal, qx::Object* p_target = nullptr);

  // 0 no path (or no graph), 1 still searching, 2 found.
  int cycleOnce();
  qx::Path getPath() const;

  // Nodes expanded so far (the closed list's length).
  int getExpanded() const { return static_cast<int>(m_closed.size()); }
  int getGoalX() const { return m_goal.first; }
  int getGoalY() const { return m_goal.second; }

 private:
  using Cell = std::pair<int, int>;
  struct Node {
    float g = 0;
    float f = 0;
    Cell parent{0, 0};
  };

  Node& at(Cell c) { return m_nodes[c.second][c.first]; }
  const Node& at(Cell c) const { return m_nodes[c.second][c.first]; }
  bool isBlocked(Cell c) const;
  static bool holds(const std::vector<Cell>& list, Cell c);

  qx::Object* m_p_object;
  qx::Object* m_p_target;
  Cell m_start;
  Cell m_goal;
  int m_width;
  int m_height;
  std::vector<std::vector<Node>> m_nodes;
  std::vector<Cell> m_open;
  std::vector<Cell> m_closed;
  bool m_found;
};

}  // namespace qxtest
