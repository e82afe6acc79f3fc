#include "game/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/LogManager.h"
#include "engine/events/EventPath.h"
#include "engine/events/InputManager.h"
#include "engine/world/WorldManager.h"
#include "engine/world/geometry.h"
#include "game/LevelManager.h"
#include "game/MissileSilo.h"
#include "game/MovingWall.h"
#include "game/Target.h"
#include "game/typeNames.h"
#include "game/world.h"

namespace {

// Probe boxes for the path searches, roomiest first: a path with room to spare leaves the
// missile room to cut its corners. Each is centred on the probe's place.
struct ProbeSize {
  float width;
  float height;
};
const ProbeSize PROBES[] = {{4, 2}, {3, 2}, {2, 2}, {1, 1}};
const int PROBE_COUNT = sizeof(PROBES) / sizeof(PROBES[0]);

// How many waypoints ahead of the missile the pointer goes: near enough to follow the turns,
// far enough that the missile, which turns at most 12.5 degrees a step, does not overshoot.
const int LOOKAHEADS[] = {4, 3, 5, 6, 8, 10, 2};

// The longest flight worth modelling (a level's widest detour is under 200 steps), and the
// longest wait for moving walls to open the way.
const int MAX_FLIGHT_STEPS = 400;
const int MAX_WAIT = 150;
// Between two full searches for a launch time, and between rounds of path searches.
const int FULL_CHECK_EVERY = 30;
const int SEARCH_PAUSE = 15;
// Past this wait, or this close to the end of the level's time, the best launch found goes.
const int PATIENCE = 400;
const int LAST_CALL = 300;
// Re-planning searches one missile may ask for.
const int MAX_FLIGHT_REPLANS = 3;

qx::LogManager& logger() {
  return qx::LogManager::getInstance();
}

qx::Vector launchPoint(const qx::Object* p_silo) {
  return p_silo->getPosition() - qx::Vector(0, 3);
}

bool better(const FlightResult& a, const FlightResult& b) {
  if ((a.end == HITS_TARGET) != (b.end == HITS_TARGET)) return a.end == HITS_TARGET;
  if (a.end == HITS_TARGET) return a.steps < b.steps;
  return a.closest < b.closest;
}

}  // namespace

Autopilot::Autopilot()
    : m_frame(0),
      m_search_pending(false),
      m_search_in_flight(false),
      m_search_target_id(0),
      m_probe(0),
      m_next_search_frame(0),
      m_next_full_check(0),
      m_waited(0),
      m_missile_id(0),
      m_lookahead(LOOKAHEADS[0]),
      m_flight_replans(0),
      m_target_id(0),
      m_level(0),
      m_level_steps(0),
      m_level_missiles(0),
      m_delivering(false),
      m_moves_sent(0),
      m_clicks_sent(0) {
  setType(AUTOPILOT_TYPE);
  setSolidness(qx::SPECTRAL);
  setVisible(false);
  registerInterest(qx::STEP_EVENT);
}

Autopilot::~Autopilot() {
  logger().writeLog("Autopilot: sent %d mouse moves and %d left clicks, no other input",
                    m_moves_sent, m_clicks_sent);
}

int Autopilot::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() == qx::PATH_EVENT) {
    takePath(p_e);
    return 1;
  }
  if (p_e->getType() == qx::STEP_EVENT) {
    step();
    return 1;
  }
  return 0;
}

void Autopilot::step() {
  m_frame++;
  watchWalls();
  auto p_silo = static_cast<MissileSilo*>(firstOfType(SILO_TYPE));
  qx::Object* p_target = firstOfType(TARGET_TYPE);
  qx::Object* p_missile = firstOfType(MISSILE_TYPE);
  keepScore(p_target, p_missile);
  if (!p_silo || !p_target) return;
  if (p_missile) {
    steerMissile(p_missile, p_target);
    return;
  }
  prepareLaunch(p_silo, p_target);
}

void Autopilot::watchWalls() {
  qx::ObjectList walls = qx::WorldManager::getInstance().objectsOfType(WALL_TYPE);
  for (qx::ObjectListIterator li(&walls); !li.isDone(); li.next()) {
    auto p_moving = dynamic_cast<const MovingWall*>(li.currentObject());
    if (!p_moving) continue;
    auto found = m_forecasts.try_emplace(p_moving->getId(), p_moving).first;
    found->second.observe(m_frame);
  }
}

bool Autopilot::movingWallsKnown() const {
  qx::ObjectList walls = qx::WorldManager::getInstance().objectsOfType(WALL_TYPE);
  for (qx::ObjectListIterator li(&walls); !li.isDone(); li.next()) {
    auto found = m_forecasts.find(li.currentObject()->getId());
    if (found != m_forecasts.end() && !found->second.isReady()) return false;
  }
  return true;
}

void Autopilot::keepScore(qx::Object* p_target, qx::Object* p_missile) {
  if (p_missile && p_missile->getId() != m_missile_id) {
    m_missile_id = p_missile->getId();
    m_level_missiles++;
  }
  if (p_target && p_target->getId() == m_target_id) {
    m_level_steps++;
    return;
  }
  if (m_target_id != 0) {
    bool cleared = firstOfType(LEVEL_CLEAR_TYPE) != nullptr;
    logger().writeLog("Autopilot: level %d %s with %d missiles in %d steps", m_level,
                      cleared ? "cleared" : "lost", m_level_missiles, m_level_steps);
  }
  m_target_id = 0;
  if (!p_target) return;
  // A new level (or a new game): nothing planned for the old one holds.
  m_target_id = p_target->getId();
  m_level = LevelManager::getInstance().getCurrentLevel() + 1;
  m_level_steps = 1;
  m_level_missiles = p_missile ? 1 : 0;
  m_launch_path.clear();
  m_probe = 0;
  m_waited = 0;
  m_next_full_check = 0;
}

FlightModel Autopilot::model(const qx::Object* p_target) const {
  std::vector<qx::Box> still;
  std::vector<const WallForecast*> moving;
  qx::ObjectList walls = qx::WorldManager::getInstance().objectsOfType(WALL_TYPE);
  for (qx::ObjectListIterator li(&walls); !li.isDone(); li.next()) {
    auto found = m_forecasts.find(li.currentObject()->getId());
    if (found != m_forecasts.end())
      moving.push_back(&found->second);
    else
      still.push_back(qx::getWorldBox(li.currentObject()));
  }
  return FlightModel(still, moving, MAX_WAIT + MAX_FLIGHT_STEPS, qx::getWorldBox(p_target),
                     qx::WorldManager::getInstance().getBoundary());
}

void Autopilot::prepareLaunch(const MissileSilo* p_silo, const qx::Object* p_target) {
  if (p_silo->isHoldingFire() || p_silo->getMissilesLeft() < 1 || p_silo->isMissileInFlight())
    return;
  if (!movingWallsKnown() || m_search_pending) return;
  const qx::Vector start = launchPoint(p_silo);
  if (m_launch_path.empty()) {
    if (m_frame >= m_next_search_frame) requestPath(start, p_target);
    return;
  }
  m_waited++;
  const FlightModel flight = model(p_target);
  // Now, with any lookahead?
  int best_lookahead = LOOKAHEADS[0];
  FlightResult best;
  best.end = HITS_WALL;
  for (int lookahead : LOOKAHEADS) {
    FlightState at_start{start, qx::Vector(), 0};
    qx::Vector click = flight.pointer(m_launch_path, at_start, lookahead);
    FlightResult result =
        flight.launch(m_launch_path, start, click, lookahead, 0, MAX_FLIGHT_STEPS);
    if (better(result, best)) {
      best = result;
      best_lookahead = lookahead;
    }
  }
  auto p_timed = dynamic_cast<const Target*>(p_target);
  bool hurry = m_waited > PATIENCE || (p_timed && p_timed->getCountdown() < LAST_CALL);
  if (best.end != HITS_TARGET && !hurry) {
    if (m_frame < m_next_full_check) return;
    m_next_full_check = m_frame + FULL_CHECK_EVERY;
    // Would waiting help? If no launch in the next few seconds reaches the target along this
    // path, another path is wanted.
    for (int delay = 1; delay <= MAX_WAIT; delay++)
      for (int lookahead : LOOKAHEADS) {
        FlightState at_start{start, qx::Vector(), 0};
        qx::Vector click = flight.pointer(m_launch_path, at_start, lookahead);
        if (flight.launch(m_launch_path, start, click, lookahead, delay, MAX_FLIGHT_STEPS).end ==
            HITS_TARGET)
          return;
      }
    logger().writeLog("Autopilot: no launch along a path of %d waypoints reaches the target",
                      static_cast<int>(m_launch_path.size()));
    m_launch_path.clear();
    m_probe = (m_probe + 1) % PROBE_COUNT;
    if (m_probe == 0) m_next_search_frame = m_frame + SEARCH_PAUSE;
    return;
  }
  FlightState at_start{start, qx::Vector(), 0};
  qx::Vector click = flight.pointer(m_launch_path, at_start, best_lookahead);
  m_lookahead = best_lookahead;
  m_flight = FlightState{start, qx::Vector(), 0};
  m_flight_path = m_launch_path;
  m_flight_replans = 0;
  logger().writeLog(
      "Autopilot: launching towards (%.1f,%.1f) after %d steps of waiting, lookahead %d, "
      "expecting %s in %d steps",
      click.getX(), click.getY(), m_waited, best_lookahead,
      best.end == HITS_TARGET ? "a hit" : "a miss", best.steps);
  m_waited = 0;
  pointAt(click);
  clickAt(click);
}

void Autopilot::steerMissile(const qx::Object* p_missile, const qx::Object* p_target) {
  m_flight.position = p_missile->getPosition();
  m_flight.velocity = p_missile->getVelocity();
  const FlightModel flight = model(p_target);
  FlightResult now = flight.fly(m_flight_path, m_flight, m_lookahead, 0, MAX_FLIGHT_STEPS);
  if (now.end != HITS_TARGET) {
    // The walls did not move as forecast, or the pursuit drifted: another lookahead that still
    // reaches the target, and if none does, a new path from where the missile is. Without
    // either the missile keeps its course: the forecast may be the one that is wrong.
    for (int lookahead : LOOKAHEADS) {
      if (flight.fly(m_flight_path, m_flight, lookahead, 0, MAX_FLIGHT_STEPS).end != HITS_TARGET)
        continue;
      now.end = HITS_TARGET;
      m_lookahead = lookahead;
      break;
    }
    if (now.end != HITS_TARGET && !m_search_pending && m_flight_replans < MAX_FLIGHT_REPLANS) {
      logger().writeLog(
          "Autopilot: the missile at (%.1f,%.1f) looks off course; asking for a new path",
          m_flight.position.getX(), m_flight.position.getY());
      m_flight_replans++;
      m_search_in_flight = true;
      requestPath(
          qx::Vector(std::round(m_flight.position.getX()), std::round(m_flight.position.getY())),
          p_target);
    }
  }
  pointAt(flight.pointer(m_flight_path, m_flight, m_lookahead));
}

void Autopilot::requestPath(qx::Vector from, const qx::Object* p_target) {
  const ProbeSize& size = PROBES[m_search_in_flight ? PROBE_COUNT - 2 : m_probe];
  setPosition(from);
  setBox(qx::Box(qx::Vector(-size.width / 2, -size.height / 2), size.width, size.height));
  // The search takes the target object as well as its place: touching it is arriving.
  if (findPath(p_target->getPosition(), const_cast<qx::Object*>(p_target)) != 0) return;
  m_search_pending = true;
  m_search_target_id = p_target->getId();
}

void Autopilot::takePath(const qx::Event* p_e) {
  auto p_path = static_cast<const qx::EventPath*>(p_e);
  std::vector<qx::Vector> waypoints;
  if (p_path->getStatus() == qx::PATH_FOUND) waypoints = p_path->getPath().getWaypoints();
  // The base releases the search; the probe itself stays where it is.
  qx::Object::eventHandler(p_e);
  setFollowPath(false);
  setVelocity(qx::Vector());
  m_search_pending = false;
  qx::Object* p_target = firstOfType(TARGET_TYPE);
  // A search for a level that has ended since it began.
  if (!p_target || p_target->getId() != m_search_target_id) {
    m_search_in_flight = false;
    return;
  }
  if (!waypoints.empty()) waypoints.push_back(p_target->getPosition());
  if (m_search_in_flight) {
    m_search_in_flight = false;
    if (waypoints.empty() || !firstOfType(MISSILE_TYPE)) return;
    // Taken only when the model says it reaches the target from here.
    const FlightModel flight = model(p_target);
    FlightState from{m_flight.position, m_flight.velocity, 0};
    for (int lookahead : LOOKAHEADS) {
      if (flight.fly(waypoints, from, lookahead, 0, MAX_FLIGHT_STEPS).end != HITS_TARGET) continue;
      m_flight_path = waypoints;
      m_flight.cursor = 0;
      m_lookahead = lookahead;
      return;
    }
    return;
  }
  if (waypoints.empty()) {
    m_probe = (m_probe + 1) % PROBE_COUNT;
    if (m_probe == 0) m_next_search_frame = m_frame + SEARCH_PAUSE;
    return;
  }
  m_launch_path = waypoints;
  m_next_full_check = 0;
}

void Autopilot::pointAt(qx::Vector where) {
  deliver(qx::MOVED, where);
}

void Autopilot::clickAt(qx::Vector where) {
  deliver(qx::CLICKED, where);
}

void Autopilot::deliver(qx::EventMouseAction action, qx::Vector where) {
  qx::EventMouse mouse;
  mouse.setMouseAction(action);
  mouse.setMouseButton(action == qx::CLICKED ? qx::Mouse::LEFT : qx::Mouse::UNDEFINED_MOUSE_BUTTON);
  mouse.setMousePosition(where);
  m_delivering = true;
  qx::InputManager::getInstance().onEvent(&mouse);
  m_delivering = false;
  (action == qx::CLICKED ? m_clicks_sent : m_moves_sent)++;
}
