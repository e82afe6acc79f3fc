#include "engine/world/PathManager.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/GameManager.h"
#include "engine/core/LogManager.h"
#include "engine/events/EventPath.h"
#include "engine/world/Object.h"
#include "engine/world/PathFind.h"

namespace qx {

PathManager::PathManager() : m_minimum_budget(0) {
  setType("PathManager");
}

PathManager& PathManager::getInstance() {
  static PathManager instance;
  return instance;
}

int PathManager::startUp() {
  if (isStarted()) {
    logger().writeLog("%s::startup(): Warning! %s already started.", getType().c_str(),
                      getType().c_str());
    return -1;
  }
  // At least a millisecond, so that searches still advance when frames run back to back.
  m_minimum_budget = std::max(GameManager::getInstance().getFrameTime() / 10, 1);
  Manager::startUp();
  logger().writeLog(LOG_DETAIL, "PathManager::startUp(): successfully started.");
  return 0;
}

void PathManager::shutDown() {
  Manager::shutDown();
  logger().writeLog(LOG_DETAIL, "PathManager::shutDown(): successfully stopped.");
}

bool PathManager::stepSearch(size_t i) {
  PathFind* p_search = m_searches[i];
  int status = p_search->cycleOnce();
  if (status != PATH_NOT_FOUND && status != PATH_FOUND) return false;
  EventPath result;
  result.setStatus(status);
  result.setPath(p_search->getPath());
  p_search->getObject()->eventHandler(&result);
  return true;
}

void PathManager::cycle(int budget_ms) {
  if (m_node_budget > 0) {
    int nodes = 0;
    while (!m_searches.empty() && nodes < m_node_budget) {
      // By index, as below.
      for (size_t i = 0; i < m_searches.size() && nodes < m_node_budget; i++, nodes++)
        stepSearch(i);
    }
    return;
  }
  int budget = std::max(budget_ms, m_minimum_budget);
  Clock clock;
  auto elapsed = [&clock] { return static_cast<int>(clock.split() / 1000); };
  // The clock counts whole milliseconds: one that ticks just after the start would leave a
  // one-millisecond budget no time at all, so the first pass always runs.
  for (bool first = true; !m_searches.empty() && (first || elapsed() < budget); first = false) {
    // By index: a finished search's object takes it off the list, and the one that moves into
    // its place waits for the next pass.
    for (size_t i = 0; i < m_searches.size(); i++) {
      stepSearch(i);
      if (elapsed() > budget) break;
    }
  }
  if (elapsed() > budget)
    logger().writeLog(LOG_DETAIL, "PathManager::cycle(): cycle time %d exceeded.", budget);
}

int PathManager::addPathFind(PathFind* p_path_find) {
  if (!p_path_find) return -1;
  if (std::find(m_searches.begin(), m_searches.end(), p_path_find) == m_searches.end())
    m_searches.push_back(p_path_find);
  return 0;
}

int PathManager::removePathFind(PathFind* p_path_find) {
  if (!p_path_find) return -1;
  auto last = std::remove(m_searches.begin(), m_searches.end(), p_path_find);
  if (last == m_searches.end()) return -1;
  m_searches.erase(last, m_searches.end());
  return 0;
}

}  // namespace qx
