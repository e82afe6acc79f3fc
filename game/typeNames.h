// The type names Halvorn's objects carry, in one place. The game finds its pieces by them (the
// silo, the target, the missile in flight), the clean-ups after a lost game and after the demo
// remove them by them, and a watcher makes its copies by them, so they are spelt exactly as
// here: a watcher of another build of the game looks for the same words.
#pragma once

#include <string>

inline const std::string MISSILE_TYPE = "missile";
inline const std::string SILO_TYPE = "MissileSilo";
inline const std::string TARGET_TYPE = "target";
inline const std::string WALL_TYPE = "Wall";
inline const std::string RETICLE_TYPE = "Reticle";
inline const std::string EXPLOSION_TYPE = "Explosion";
inline const std::string LASER_BLAST_TYPE = "LaserBlast";
// Both heads-up views, the missiles left (MissileCount) and the time left (TimerView), carry
// this one name, so that a clean-up takes both with one type test.
inline const std::string HUD_VIEW_TYPE = "missileCount";
inline const std::string GAME_START_TYPE = "GameStart";
inline const std::string LEVEL_CLEAR_TYPE = "LevelClearScreen";
inline const std::string GAME_OVER_TYPE = "gameOver";
inline const std::string WIN_SCREEN_TYPE = "WinScreen";
// Objects that only steer the game and are never shown.
inline const std::string AUTOPILOT_TYPE = "Autopilot";
inline const std::string DEMO_DIRECTOR_TYPE = "DemoDirector";
inline const std::string FRAME_RECORDER_TYPE = "FrameRecorder";
inline const std::string LEVEL_MANAGER_TYPE = "LevelManager";
inline const std::string WATCHER_KEYS_TYPE = "WatcherKeys";
inline const std::string PLAYER_CONTROLS_TYPE = "PlayerControls";
