// Plays Halvorn the way a player does. Each step it reads the world (walls, target, silo,
// missile), plans the missile's way around the walls with the engine's path finding, checks
// the flight ahead with a model of the missile's steering, and then only moves and clicks the
// mouse, handing its events to the input manager as the window's mouse does. It is a world
// object (the world owns it); its own place and box serve as the probe of its path searches.
#pragma once

#include <map>
#include <vector>

#include "engine/events/EventMouse.h"
#include "engine/world/Object.h"
#include "game/FlightModel.h"
#include "game/WallForecast.h"

class MissileSilo;

class Autopilot : public qx::Object {
 public:
  Autopilot();
  // Logs how many events of each kind it sent.
  ~Autopilot() override;
  int eventHandler(const qx::Event* p_e) override;

  // True while one of its own mouse events is being delivered, so that listeners for a real
  // player's input can tell the two apart.
  bool isDelivering() const { return m_delivering; }
  int getMovesSent() const { return m_moves_sent; }
  int getClicksSent() const { return m_clicks_sent; }

 private:
  void step();
  void watchWalls();
  // Follows the level in play: its steps and missiles, and a log line when it ends.
  void keepScore(qx::Object* p_target, qx::Object* p_missile);
  void prepareLaunch(const MissileSilo* p_silo, const qx::Object* p_target);
  void steerMissile(const qx::Object* p_missile, const qx::Object* p_target);
  // A search from `from` to the target for a probe of the size tried next.
  void requestPath(qx::Vector from, const qx::Object* p_target);
  void takePath(const qx::Event* p_e);
  FlightModel model(const qx::Object* p_target) const;
  bool movingWallsKnown() const;

  // The only ways it acts: a mouse move, and a left click, each at a world cell.
  void pointAt(qx::Vector where);
  void clickAt(qx::Vector where);
  void deliver(qx::EventMouseAction action, qx::Vector where);

  int m_frame;
  std::map<int, WallForecast> m_forecasts;  // by wall id

  // Planning: the path from the launch point, the probe size to try next, searches in flight.
  std::vector<qx::Vector> m_launch_path;
  std::vector<qx::Vector> m_flight_path;
  bool m_search_pending;
  bool m_search_in_flight;
  int m_search_target_id;
  int m_probe;
  int m_next_search_frame;
  int m_next_full_check;
  int m_waited;

  // The missile in flight.
  int m_missile_id;
  FlightState m_flight;
  int m_lookahead;
  int m_flight_replans;

  // The level in play.
  int m_target_id;
  int m_level;
  int m_level_steps;
  int m_level_missiles;

  bool m_delivering;
  int m_moves_sent;
  int m_clicks_sent;
};
