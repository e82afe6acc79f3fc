#include "game/LaserBlast.h"

#include "engine/core/LogManager.h"
#include "engine/events/EventCollision.h"
#include "engine/world/WorldManager.h"
#include "game/GameOver.h"
#include "game/LevelClearScreen.h"
#include "game/LevelManager.h"
#include "game/MissileSilo.h"
#include "game/audio.h"
#include "game/typeNames.h"
#include "game/world.h"

namespace {

// What a lost game takes off the field: the missile in flight, the silo (and with it the
// reticle), the target, both heads-up views and a level-clear screen still showing.
const std::string* const CLEARED_TYPES[] = {&MISSILE_TYPE, &SILO_TYPE, &TARGET_TYPE, &HUD_VIEW_TYPE,
                                            &LEVEL_CLEAR_TYPE};

bool isCleared(const std::string& type) {
  for (const std::string* p_cleared : CLEARED_TYPES)
    if (type == *p_cleared) return true;
  return false;
}

bool isSilo(const qx::Object* p_o) {
  return p_o && p_o->getType() == SILO_TYPE;
}

}  // namespace

LaserBlast::LaserBlast(qx::Vector start) {
  setType(LASER_BLAST_TYPE);
  setSprite("laserBlast");
  setSolidness(qx::SOFT);
  setAltitude(qx::MAX_ALTITUDE);
  setPosition(start);
  qx::ObjectList silos = qx::WorldManager::getInstance().objectsOfType(SILO_TYPE);
  // Without a silo the blast still flies to where the silo stands.
  qx::Vector aim = silos.isEmpty() ? siloHome() : silos[0]->getPosition();
  qx::Vector direction = aim - start;
  direction.normalize();
  setDirection(direction);
  setSpeed(1.0f);
  playSound("coreLaserBlast");
}

LaserBlast::~LaserBlast() {
  qx::WorldManager& world = qx::WorldManager::getInstance();
  qx::ObjectList active = world.getAllObjects(false);
  for (qx::ObjectListIterator li(&active); !li.isDone(); li.next()) {
    qx::Object* p_o = li.currentObject();
    if (!isCleared(p_o->getType())) continue;
    // A pending level-clear screen must not start the next level of a lost game.
    if (p_o->getType() == LEVEL_CLEAR_TYPE) static_cast<LevelClearScreen*>(p_o)->cancel();
    world.markForDelete(p_o);
  }
  stopSound("coreLaserBlast");
  LevelManager::getInstance().reset();
  // A second blast of the same game (a target fires twice when its time runs out together
  // with the missiles) finds the game already lost.
  if (worldRunning() && world.objectsOfType(GAME_OVER_TYPE).isEmpty()) new GameOver;
}

int LaserBlast::eventHandler(const qx::Event* p_e) {
  qx::LogManager& log = qx::LogManager::getInstance();
  qx::WorldManager& world = qx::WorldManager::getInstance();
  if (p_e->getType() == qx::COLLISION_EVENT) {
    log.writeLog("Laser Blast collided with something");
    auto p_collision = static_cast<const qx::EventCollision*>(p_e);
    if (isSilo(p_collision->getObject1()) || isSilo(p_collision->getObject2())) {
      log.writeLog("Laser blast collided with silo!");
      world.markForDelete(this);
    }
    return 1;
  }
  if (p_e->getType() == qx::OUT_EVENT) {
    log.writeLog("Laser Blast out of bounds");
    world.markForDelete(this);
    return 1;
  }
  return 0;
}
