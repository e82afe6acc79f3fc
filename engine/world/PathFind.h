// One path search in progress: A* over the world's whole cells, one node expanded per call, so
// that a long search can spread over several frames. The node (x, y) stands for the object
// standing at position (x, y); a cell is blocked when the object placed there would touch a
// HARD object (unless that object holds the goal). The object that asked owns the search.
//
// Among open nodes of equal cost the one discovered last is expanded first. The open nodes are
// kept in a heap ordered that way and each node carries its own open/closed state, so a search
// costs about n log n in the nodes it touches and gives the same path a straightforward scan of
// the open and closed lists would.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/world/Box.h"
#include "engine/world/Path.h"
#include "engine/world/Vector.h"

namespace qx {

class Object;

// What cycleOnce() reports besides PATH_FOUND and PATH_NOT_FOUND (engine/events/EventPath.h).
const int PATH_SEARCHING = 1;

class PathFind {
 public:
  // A search for `p_object` from its position to `goal`, both truncated to whole cells, over a
  // node graph as large as the world boundary. With a target, reaching any node where the
  // object's box touches the target's box also ends the search.
  PathFind(Object* p_object, Vector goal, Object* p_target = nullptr);
  PathFind(const PathFind&) = delete;
  PathFind& operator=(const PathFind&) = delete;

  // Expands one node: PATH_FOUND, PATH_SEARCHING, or PATH_NOT_FOUND when the open nodes ran
  // out (or there is no node graph).
  int cycleOnce();
  // From the start to the goal, cursor 0; empty unless found.
  Path getPath() const;

  Object* getObject() const { return m_p_object; }
  Object* getTarget() const { return m_p_target; }
  bool isFound() const { return m_found; }
  // Nodes expanded so far.
  int getExpanded() const { return m_expanded; }
  int getStartX() const { return m_start_x; }
  int getStartY() const { return m_start_y; }
  int getGoalX() const { return m_goal_x; }
  int getGoalY() const { return m_goal_y; }

 private:
  enum NodeState : std::uint8_t { UNSEEN, OPEN, CLOSED };
  struct Node {
    float g = 0;
    float f = 0;
    int parent_x = 0;
    int parent_y = 0;
    std::uint32_t discovered = 0;     // order of first entry into the open list
    std::uint32_t blocked_stamp = 0;  // m_stamp when `blocked` was learnt; 0 never
    NodeState state = UNSEEN;
    bool blocked = false;
  };
  // An open node as the heap holds it. Entries whose f no longer matches their node, or whose
  // node has been closed, are stale and skipped.
  struct Entry {
    float f;
    std::uint32_t discovered;
    int x;
    int y;
  };

  bool inGraph(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  Node& node(int x, int y) { return m_nodes[static_cast<size_t>(y) * m_width + x]; }
  const Node& node(int x, int y) const { return m_nodes[static_cast<size_t>(y) * m_width + x]; }
  // The open node to expand next, taken out of the open set; false when there is none.
  bool popOpen(int& x, int& y);
  void pushOpen(int x, int y);
  // Whether the object standing on the node would touch a HARD object (other than one that
  // holds the goal). Remembered while nothing HARD in the world and the object's box change.
  bool isBlocked(int x, int y);
  // Forgets what was learnt about blocked nodes when the world or the object's box changed.
  void checkWorldUnchanged();
  void expand(int x, int y);

  Object* m_p_object;
  Object* m_p_target;
  int m_start_x;
  int m_start_y;
  int m_goal_x;
  int m_goal_y;
  int m_width;
  int m_height;
  std::vector<Node> m_nodes;  // [y][x], empty when not allocated
  std::vector<Entry> m_open;  // a heap
  int m_open_count;           // open nodes, stale heap entries not counted
  std::uint32_t m_discovered;
  int m_expanded;
  bool m_found;
  std::uint32_t m_stamp;  // the current generation of remembered blocked nodes
  std::uint64_t m_hard_revision;
  Box m_object_box;
};

}  // namespace qx
