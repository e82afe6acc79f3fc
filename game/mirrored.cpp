#include "game/mirrored.h"

#include "engine/extras/ViewObject.h"
#include "engine/extras/WorldMirror.h"
#include "game/Reticle.h"
#include "game/Wall.h"
#include "game/screenLines.h"
#include "game/typeNames.h"

namespace {

// A full-screen picture (the start, level-clear and win screens): a view object that shows its
// sprite rather than its label.
class ScreenPicture : public qx::ViewObject {
 public:
  // The picture, and the lines its screen keeps in its view string (the times, the best game).
  int draw() override { return qx::Object::draw() + drawScreenLines(*this, getViewString()); }
};

}  // namespace

void registerMirroredTypes() {
  // Drawn by their sprites alone.
  for (const std::string* p_type : {&SILO_TYPE, &MISSILE_TYPE, &TARGET_TYPE, &EXPLOSION_TYPE,
                                    &LASER_BLAST_TYPE, &GAME_OVER_TYPE})
    qx::WorldMirror::registerType(*p_type, [] { return new qx::Object; });
  // Screens and heads-up views.
  for (const std::string* p_type : {&GAME_START_TYPE, &LEVEL_CLEAR_TYPE, &WIN_SCREEN_TYPE})
    qx::WorldMirror::registerType(*p_type, [] { return new ScreenPicture; });
  qx::WorldMirror::registerType(HUD_VIEW_TYPE, [] { return new qx::ViewObject; });
  // Drawn by their own classes, which draw from what the record carries: a wall fills its box,
  // the reticle marks its position. The mirror takes their interests away.
  qx::WorldMirror::registerType(WALL_TYPE, [] { return new Wall(1, 1, qx::Vector()); });
  qx::WorldMirror::registerType(RETICLE_TYPE, [] { return new Reticle; });
}
