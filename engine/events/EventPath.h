// Delivers the result of a path search to its object: status 2 with the path found, or 0 with
// an empty path.
#pragma once

#include "engine/events/Event.h"
#include "engine/world/Path.h"

namespace qx {

const int PATH_NOT_FOUND = 0;
const int PATH_FOUND = 2;

class EventPath : public Event {
 public:
  EventPath();

  int getStatus() const { return m_status; }
  void setStatus(int status) { m_status = status; }
  Path getPath() const { return m_path; }
  void setPath(Path path) { m_path = std::move(path); }

 private:
  int m_status;
  Path m_path;
};

}  // namespace qx
