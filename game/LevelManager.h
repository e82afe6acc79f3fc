// The game's own manager: builds the five levels at start-up (their walls wait inactive in the
// world), moves on to the next level when one is cleared or to the win screen after the last,
// and goes back to the first when a game is lost. It owns the levels; the world owns the walls.
#pragma once

#include <string>

#include "engine/core/Manager.h"

class Level;

const int MAX_LEVELS = 50;
// The level every game starts with; a new game finds it by this name.
inline const char* const FIRST_LEVEL = "Level1";

class LevelManager : public qx::Manager {
 public:
  static LevelManager& getInstance();
  ~LevelManager() override;
  LevelManager(const LevelManager&) = delete;
  LevelManager& operator=(const LevelManager&) = delete;

  // Builds the five levels in play order. -1 when one of them could not be stored.
  [[nodiscard]] int startUp() override;
  // Marks every level's walls for deletion and deletes the levels.
  void shutDown() override;

  // 0 when stored, -1 (logged) when the table is full; the level is not stored then.
  int addLevel(Level* p_level);
  // The first level with exactly this name, or null.
  Level* findLevel(const std::string& name) const;
  // After a level-clear screen: the next level, or the win screen after the last.
  void nextLevel();
  // After a lost game: the level being played stops and the first comes next.
  void reset();

  int getLevelCount() const { return m_level_count; }
  int getCurrentLevel() const { return m_current_level; }
  Level* getLevel(int index) const;

 private:
  LevelManager();

  Level* m_levels[MAX_LEVELS];
  int m_level_count;
  int m_current_level;
};
