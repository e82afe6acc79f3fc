/*
 * Keeps, for each event type, the list of objects that want it, and passes events on to them.
 * Names and lists sit in parallel arrays whose first m_event_count slots are in use without gaps,
 * and findSlot() gives the index shared by both. isValid() decides which types a manager takes,
 * and both registration and dispatch consult it.
 */
#include "engine/core/Manager.h"

#include "engine/core/LogManager.h"
#include "engine/events/Event.h"
#include "engine/world/Object.h"

namespace qx {

Manager::Manager() : m_type("Manager"), m_event_count(0), m_is_started(false) {}
Manager::~Manager() = default;

bool Manager::isValid(std::string) {
  return false;
}

int Manager::startUp() {
  // A second start is only warned about and still returns 0; a derived class that must refuse it
  // tests isStarted() itself.
  if (m_is_started) {
    LogManager::getInstance().writeLog(
        LOG_PROGRESS, "Manager::startUp(): Warning! %s already started.", m_type.c_str());
  }
  m_is_started = true;
  return 0;
}

void Manager::shutDown() {
  if (!m_is_started) {
    LogManager::getInstance().writeLog(
        LOG_PROGRESS, "Manager::shutDown(): Warning! %s not started.", m_type.c_str());
  }
  m_is_started = false;
}

int Manager::findSlot(const std::string& event_type) const {
  for (int i = 0; i < m_event_count; i++) {
    if (m_event_name[i] == event_type) return i;
  }
  return -1;
}

namespace {
bool listHolds(const ObjectList& list, const Object* p_o) {
  for (ObjectListIterator li(&list); !li.isDone(); li.next()) {
    if (li.currentObject() == p_o) return true;
  }
  return false;
}
}  // namespace

int Manager::registerInterest(Object* p_o, std::string event_type) {
  LogManager& log = LogManager::getInstance();
  if (!isValid(event_type)) {
    log.writeLog("Manager(%s)::registerInterest(): Event '%s' not valid for this Manager",
                 m_type.c_str(), event_type.c_str());
    return -1;
  }
  int slot = findSlot(event_type);
  if (slot >= 0) {
    if (listHolds(m_obj_list[slot], p_o)) {
      log.writeLog(
          1, "Manager::registerInterest(): Warning! Not adding id %d (%s) twice for event %s.",
          p_o->getId(), p_o->getType().c_str(), event_type.c_str());
      return 0;
    }
    return m_obj_list[slot].insert(p_o);
  }
  if (m_event_count == MAX_EVENTS) return -1;
  m_event_name[m_event_count] = event_type;
  // unregisterInterest() moves lists down without clearing the last slot, so an old list may still
  // be here.
  m_obj_list[m_event_count].clear();
  if (m_obj_list[m_event_count].insert(p_o) != 0) return -1;
  // Counted only after the insert worked, so a failure leaves no empty slot in use.
  m_event_count++;
  return 0;
}

int Manager::unregisterInterest(Object* p_o, std::string event_type) {
  int slot = findSlot(event_type);
  if (slot < 0) return -1;
  if (m_obj_list[slot].remove(p_o) != 0) return -1;
  // With three types and the first one's list now empty, slots 1 and 2 move to 0 and 1 and the
  // count drops to 2.
  if (m_obj_list[slot].isEmpty()) {
    for (int i = slot; i < m_event_count - 1; i++) {
      m_event_name[i] = m_event_name[i + 1];
      m_obj_list[i] = m_obj_list[i + 1];
    }
    m_event_count--;
  }
  return 0;
}

int Manager::onEvent(const Event* p_event) {
  std::string type = p_event->getType();
  if (type == UNDEFINED_EVENT) {
    LogManager::getInstance().writeLog(
        1, "Manager(%s)::onEvent(): Warning! Event type %s is undefined.", m_type.c_str(),
        type.c_str());
    return 0;
  }
  if (!isValid(type)) {
    LogManager::getInstance().writeLog(LOG_PROGRESS,
                                       "Manager(%s)::onEvent(): Error! Event type %s not valid.",
                                       m_type.c_str(), type.c_str());
    return 0;
  }
  int slot = findSlot(type);
  if (slot < 0) return 0;
  // A handler may register or unregister interest, which can change or shift the lists, so the
  // walk goes over a copy. An object added meanwhile waits for the next event.
  ObjectList receivers = m_obj_list[slot];
  int count = 0;
  for (ObjectListIterator li(&receivers); !li.isDone(); li.next()) {
    Object* p_o = li.currentObject();
    if (!p_o->isActive()) continue;
    p_o->eventHandler(p_event);
    count++;
  }
  return count;
}

}  // namespace qx
