#include "game/mirrored.h"

#include "engine/extras/ViewObject.h"
#include "engine/extras/WorldMirror.h"
#include "game/Reticle.h"
#include "game/Wall.h"

namespace {

// A full-screen picture (the start, level-clear and win screens): a view object that shows its
// sprite rather than its label.
class ScreenPicture : public qx::ViewObject {
 public:
  int draw() override { return qx::Object::draw(); }
};

}  // namespace

void registerMirroredTypes() {
  // Drawn by their sprites alone.
  for (const char* type :
       {"MissileSilo", "missile", "target", "Explosion", "LaserBlast", "gameOver"})
    qx::WorldMirror::registerType(type, [] { return new qx::Object; });
  // Screens and heads-up views.
  for (const char* type : {"GameStart", "LevelClearScreen", "WinScreen"})
    qx::WorldMirror::registerType(type, [] { return new ScreenPicture; });
  qx::WorldMirror::registerType("missileCount", [] { return new qx::ViewObject; });
  // Drawn by their own classes, which draw from what the record carries: a wall fills its box,
  // the reticle marks its position. The mirror takes their interests away.
  qx::WorldMirror::registerType("Wall", [] { return new Wall(1, 1, qx::Vector()); });
  qx::WorldMirror::registerType("Reticle", [] { return new Reticle; });
}
