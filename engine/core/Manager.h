// The base of every manager: a type name, a started flag and, per event type, the list of
// objects interested in it. Each concrete manager exists once (getInstance()) and decides with
// isValid() which event types it keeps lists for. The lists point to objects they do not own.
#pragma once

#include <string>

#include "engine/world/ObjectList.h"

namespace qx {

class Event;
class Object;

const int MAX_EVENTS = 100;

class Manager {
 public:
  Manager();
  virtual ~Manager();

  // Whether this manager keeps interest lists for `event_type`; the base keeps none.
  virtual bool isValid(std::string event_type);

  // 0 on success, -1 on failure. A second start warns but still counts as started.
  virtual int startUp();
  virtual void shutDown();

  bool isStarted() const { return m_is_started; }
  std::string getType() const { return m_type; }
  void setType(std::string type) { m_type = std::move(type); }

  // 0 when the object is (or already was) on the list for the type, -1 otherwise.
  int registerInterest(Object* p_o, std::string event_type);
  // 0 when the object was removed, -1 otherwise.
  int unregisterInterest(Object* p_o, std::string event_type);

  // Hands the event to every active object on its type's list, walking a copy of the list so
  // that handlers may register and unregister freely. Returns how many objects got it.
  int onEvent(const Event* p_event);

 private:
  int findSlot(const std::string& event_type) const;

  std::string m_type;
  int m_event_count;
  std::string m_event_name[MAX_EVENTS];
  ObjectList m_obj_list[MAX_EVENTS];
  bool m_is_started;
};

}  // namespace qx
