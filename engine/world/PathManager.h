// Runs the path searches in progress within a time budget the game loop hands it each frame,
// one node of each search in turn, and hands every finished search's result to its object as a
// "qx-path" event. The searches belong to their objects; the manager only lists them.
#pragma once

#include <vector>

#include "engine/core/Manager.h"

namespace qx {

class PathFind;

class PathManager : public Manager {
 public:
  static PathManager& getInstance();
  PathManager(const PathManager&) = delete;
  PathManager& operator=(const PathManager&) = delete;

  // Takes a tenth of the frame time as the least budget of a frame.
  [[nodiscard]] int startUp() override;
  // Searches still listed are left to their objects.
  void shutDown() override;

  // Runs searches for `budget_ms` milliseconds, or the least budget if that is more; with a
  // node budget, for that many nodes instead, whatever the time.
  void cycle(int budget_ms);

  // Budgets by nodes searched instead of by time: each cycle searches `nodes` nodes (one step
  // of each search in turn), however long they take, so that a search ends on the same frame
  // on a fast machine and on a loaded one (a replay must). 0 goes back to the time budget.
  void setNodeBudget(int nodes) { m_node_budget = nodes > 0 ? nodes : 0; }
  int getNodeBudget() const { return m_node_budget; }

  // Lists a search to be run (once; adding it again changes nothing). -1 for none.
  int addPathFind(PathFind* p_path_find);
  // Unlists every occurrence of the search; -1 for none or one not listed.
  int removePathFind(PathFind* p_path_find);

  int getSearchCount() const { return static_cast<int>(m_searches.size()); }
  int getMinimumBudget() const { return m_minimum_budget; }

 private:
  PathManager();

  // One step of search `i`: true when it ended, and was handed to its object.
  bool stepSearch(size_t i);

  std::vector<PathFind*> m_searches;
  int m_minimum_budget;
  int m_node_budget = 0;
};

}  // namespace qx
