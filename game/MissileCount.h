// The heads-up view of the missiles left, bottom left. It only displays: it follows the same
// events as the silo, which keeps the real count.
#pragma once

#include "engine/extras/ViewObject.h"

class MissileCount : public qx::ViewObject {
 public:
  // Typed "missileCount", so that a lost game's clean-up finds it; GameStart places it.
  MissileCount();
  ~MissileCount() override;
  // One fewer per missile fired; at least 1 at a new level. "qx-view" events as any view object.
  int eventHandler(const qx::Event* p_e) override;
};
