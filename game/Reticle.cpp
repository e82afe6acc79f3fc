/*
 * Keeps the aiming mark at the last reported pointer position: a mouse move shifts the object
 * itself, and draw() paints one character wherever it then stands.
 */
#include "game/Reticle.h"

#include "engine/core/GameManager.h"
#include "engine/display/DisplayManager.h"
#include "engine/events/EventMouse.h"
#include "game/typeNames.h"
#include "game/world.h"

Reticle::Reticle() {
  setType(RETICLE_TYPE);
  setSolidness(qx::SPECTRAL);
  setAltitude(qx::MAX_ALTITUDE);
  registerInterest(qx::MOUSE_EVENT);
  setPosition(qx::Vector(worldWidth() * 0.5f, worldHeight() * 0.5f));
}

int Reticle::eventHandler(const qx::Event* p_e) {
  if (p_e->getType() != qx::MOUSE_EVENT) return 0;
  // The cast is valid only because events of other types have returned above.
  auto p_mouse = static_cast<const qx::EventMouse*>(p_e);
  // A paused game's picture holds still.
  if (p_mouse->getMouseAction() != qx::MOVED || qx::GameManager::getInstance().isPaused()) return 0;
  setPosition(p_mouse->getMousePosition());
  return 1;
}

int Reticle::draw() {
  qx::DisplayManager::getInstance().drawCharacter(getPosition(), '+', qx::RED, 0);
  return 0;
}
