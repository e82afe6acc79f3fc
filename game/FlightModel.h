// A missile's flight worked out ahead of time: the same steering, headings and boxes the
// missile uses, flown along a path by pointing a few waypoints ahead of the missile, against
// the walls as they stand and as their forecasts say they will move. The autopilot builds one
// for each decision from what it reads in the world; the model keeps copies of the boxes only.
#pragma once

#include <vector>

#include "engine/world/Box.h"
#include "engine/world/Vector.h"

class WallForecast;

// What a flight comes to.
enum FlightEnd { HITS_TARGET, HITS_WALL, LEAVES_WORLD, RUNS_ON };

// A missile in flight as the steering sees it, with the pursuit's place on the path.
struct FlightState {
  qx::Vector position;
  qx::Vector velocity;
  int cursor = 0;
};

struct FlightResult {
  FlightEnd end = RUNS_ON;
  int steps = 0;
  float closest = 1e9f;  // nearest the missile came to the target's centre
};

class FlightModel {
 public:
  // Walls that stand still, the moving walls' forecasts (read once, for `horizon` frames
  // ahead), the target's box and the world's.
  FlightModel(std::vector<qx::Box> walls, const std::vector<const WallForecast*>& moving,
              int horizon, qx::Box target, qx::Box world);

  // Where to point for a missile at `state` following `path` `lookahead` waypoints ahead; moves
  // the cursor on to the waypoint nearest the missile. Always a place inside the world.
  qx::Vector pointer(const std::vector<qx::Vector>& path, FlightState& state, int lookahead) const;
  // The missile just launched from `start` towards `click`, `delay` frames from now.
  FlightResult launch(const std::vector<qx::Vector>& path, qx::Vector start, qx::Vector click,
                      int lookahead, int delay, int max_steps) const;
  // A missile now at `state`, steered each frame from the next step on.
  FlightResult fly(const std::vector<qx::Vector>& path, FlightState state, int lookahead, int delay,
                   int max_steps) const;

  // The box the missile takes when it faces `pointer`; `fallback` if no sprite says.
  static qx::Box headingBox(qx::Vector position, qx::Vector pointer, qx::Box fallback);

 private:
  // Where a move to `next` with `box` (relative to the missile) ends the flight, `ahead`
  // frames from now.
  FlightEnd moveEnds(qx::Vector next, qx::Box box, int ahead) const;

  std::vector<qx::Box> m_walls;
  // The moving walls' boxes, frame by frame ahead; past the horizon the last frame's stand.
  std::vector<std::vector<qx::Box>> m_moving;
  qx::Box m_target;
  qx::Box m_world;
};
