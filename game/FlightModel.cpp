#include "game/FlightModel.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/resources/ResourceManager.h"
#include "engine/resources/Sprite.h"
#include "engine/world/geometry.h"
#include "game/Missile.h"
#include "game/WallForecast.h"

namespace {
// How far along the path the nearest waypoint is looked for each frame: far enough for a
// frame's move, near enough never to jump to a later leg of a path that doubles back.
const int CURSOR_WINDOW = 8;
// A little room between the missile and walls on top of exact contact, for the difference
// between this arithmetic and the world's.
const float WALL_MARGIN = 0.05f;
const float MOVING_WALL_MARGIN = 0.5f;

qx::Box grown(qx::Box box, float margin) {
  box.setCorner(box.getCorner() - qx::Vector(margin, margin));
  box.setHorizontal(box.getHorizontal() + 2 * margin);
  box.setVertical(box.getVertical() + 2 * margin);
  return box;
}

qx::Box placed(qx::Box box, qx::Vector where) {
  box.setCorner(box.getCorner() + where);
  return box;
}

// The move the world makes for a velocity: along its direction by its length.
qx::Vector moved(qx::Vector position, qx::Vector velocity) {
  qx::Vector direction = velocity;
  direction.normalize();
  direction.scale(velocity.getMagnitude());
  return position + direction;
}
}  // namespace

FlightModel::FlightModel(std::vector<qx::Box> walls, const std::vector<const WallForecast*>& moving,
                         int horizon, qx::Box target, qx::Box world)
    : m_walls(std::move(walls)), m_target(target), m_world(world) {
  m_moving.resize(static_cast<size_t>(std::max(1, horizon)));
  for (int ahead = 0; ahead < static_cast<int>(m_moving.size()); ahead++)
    for (const WallForecast* p_wall : moving) m_moving[ahead].push_back(p_wall->boxAhead(ahead));
}

qx::Vector FlightModel::pointer(const std::vector<qx::Vector>& path, FlightState& state,
                                int lookahead) const {
  if (path.empty()) return state.position;
  const int last = static_cast<int>(path.size()) - 1;
  int best = std::min(state.cursor, last);
  for (int i = best + 1; i <= std::min(last, state.cursor + CURSOR_WINDOW); i++)
    if (qx::distance(path[i], state.position) < qx::distance(path[best], state.position)) best = i;
  state.cursor = best;
  qx::Vector aim = path[std::min(last, best + lookahead)];
  // A player's pointer stays inside the window.
  float right = m_world.getCorner().getX() + m_world.getHorizontal() - 0.01f;
  float bottom = m_world.getCorner().getY() + m_world.getVertical() - 0.01f;
  return qx::Vector(std::clamp(aim.getX(), m_world.getCorner().getX(), right),
                    std::clamp(aim.getY(), m_world.getCorner().getY(), bottom));
}

qx::Box FlightModel::headingBox(qx::Vector position, qx::Vector pointer, qx::Box fallback) {
  std::string label = missileSpriteFacing(position, pointer);
  if (label.empty()) return fallback;
  // A handful of headings, looked up once each.
  static std::map<std::string, qx::Box> s_boxes;
  auto found = s_boxes.find(label);
  if (found != s_boxes.end()) return found->second;
  const qx::Sprite* p_sprite = qx::ResourceManager::getInstance().getSprite(label);
  if (!p_sprite) return fallback;
  float w = static_cast<float>(p_sprite->getWidth());
  float h = static_cast<float>(p_sprite->getHeight());
  return s_boxes[label] = qx::Box(qx::Vector(-w / 2, -h / 2), w, h);
}

FlightEnd FlightModel::moveEnds(qx::Vector next, qx::Box box, int ahead) const {
  qx::Box at = placed(box, next);
  // Touching the target clears the level even when a wall is touched in the same move.
  if (qx::boxIntersectsBox(at, m_target)) return HITS_TARGET;
  if (!qx::boxIntersectsBox(at, m_world)) return LEAVES_WORLD;
  qx::Box safe = grown(at, WALL_MARGIN);
  for (const qx::Box& wall : m_walls)
    if (qx::boxIntersectsBox(safe, wall)) return HITS_WALL;
  // A moving wall's steps are known to a tick or so: half a cell of room covers that.
  const qx::Box wide = grown(at, MOVING_WALL_MARGIN);
  const auto& moving = m_moving[std::min(ahead, static_cast<int>(m_moving.size()) - 1)];
  for (const qx::Box& wall : moving)
    if (qx::boxIntersectsBox(wide, wall)) return HITS_WALL;
  return RUNS_ON;
}

FlightResult FlightModel::launch(const std::vector<qx::Vector>& path, qx::Vector start,
                                 qx::Vector click, int lookahead, int delay, int max_steps) const {
  // A new missile has no sprite yet: it makes its first move with the default box.
  qx::Vector heading = launchVelocity(start, click);
  FlightState state{moved(start, heading), heading, 0};
  FlightEnd end = moveEnds(state.position, qx::Box(qx::Vector(-0.5f, -0.5f), 0.99f, 0.99f), delay);
  if (end != RUNS_ON)
    return FlightResult{end, 1, qx::distance(state.position, m_target.getCorner())};
  FlightResult rest = fly(path, state, lookahead, delay + 1, max_steps - 1);
  rest.steps += 1;
  return rest;
}

FlightResult FlightModel::fly(const std::vector<qx::Vector>& path, FlightState state, int lookahead,
                              int delay, int max_steps) const {
  FlightResult result;
  const qx::Vector centre(m_target.getCorner().getX() + m_target.getHorizontal() / 2,
                          m_target.getCorner().getY() + m_target.getVertical() / 2);
  qx::Box box(qx::Vector(-0.5f, -0.5f), 0.99f, 0.99f);
  for (int step = 0; step < max_steps; step++) {
    qx::Vector aim = pointer(path, state, lookahead);
    state.velocity = steerTowards(state.position, state.velocity, aim);
    box = headingBox(state.position, aim, box);
    state.position = moved(state.position, state.velocity);
    result.steps = step + 1;
    result.closest = std::min(result.closest, qx::distance(state.position, centre));
    result.end = moveEnds(state.position, box, delay + step);
    if (result.end != RUNS_ON) return result;
  }
  return result;
}
