/*
 * Holds the tables that pair a label with a file, and walks them for two purposes: loadResources()
 * hands each pair to the resource manager, and assetFiles() lists the files alone. Because both
 * read the same tables, what is loaded and what is listed stay in step. main() loads once the
 * engine has started and before it creates GameStart.
 */
#include "game/assets.h"

#include "engine/resources/ResourceManager.h"

namespace {

struct Asset {
  const char* label;
  const char* file;
};

// The label is what other code asks for, and the file behind it may be named differently:
// WinScreen sets "winScreen", which comes from youWin-spr.txt. Changing a label means changing its
// users too.
const Asset SPRITES[] = {
    {"silo", "sprites/missileSilo-spr.txt"},
    {"missile", "sprites/missile-spr.txt"},
    {"missileNorth", "sprites/missileNorth-spr.txt"},
    {"missileEast", "sprites/missileEast-spr.txt"},
    {"missileSouth", "sprites/missileSouth-spr.txt"},
    {"missileWest", "sprites/missileWest-spr.txt"},
    {"missileNorthEast", "sprites/missileNorthEast-spr.txt"},
    {"missileSouthEast", "sprites/missileSouthEast-spr.txt"},
    {"missileSouthWest", "sprites/missileSouthWest-spr.txt"},
    {"missileNorthWest", "sprites/missileNorthWest-spr.txt"},
    {"target", "sprites/target2-spr.txt"},
    {"target-faster", "sprites/target3-spr.txt"},
    {"target-fastest", "sprites/target4-spr.txt"},
    {"explosion", "sprites/explosion-spr.txt"},
    {"gameStart", "sprites/gameStart-spr.txt"},
    {"levelClear", "sprites/levelClear-spr.txt"},
    {"laserBlast", "sprites/laserBlast2-spr.txt"},
    {"gameover", "sprites/gameover-spr.txt"},
    {"winScreen", "sprites/youWin-spr.txt"},
};

// Kept apart from SOUNDS because playMusic() looks only among music: "coreHum" moved to the other
// table would no longer be found by it.
const Asset MUSIC[] = {
    {"coreHum", "sounds/low-hum-long.mp3"},
    {"menuMusic", "sounds/menu-Music.mp3"},
};

// "levelClear" is also a sprite's label; the two are loaded by different calls, and playSound()
// asks for the sound.
const Asset SOUNDS[] = {
    {"coreLaserBlast", "sounds/laser-blast-fire.mp3"},
    {"gameOverBlast", "sounds/game-over-explosion.mp3"},
    {"missileFired", "sounds/missile-Fired.mp3"},
    {"hitTarget", "sounds/hit-Target.mp3"},
    {"hitWall", "sounds/hit-Wall.mp3"},
    {"levelClear", "sounds/new-Level.mp3"},
    {"firework", "sounds/single-Firework.mp3"},
    {"cheering", "sounds/crowd-Cheer-Short.mp3"},
};

}  // namespace

void loadResources() {
  qx::ResourceManager& resources = qx::ResourceManager::getInstance();
  // A file that cannot be loaded is named in the log by the resource manager, and the game plays
  // on without it: an object without its sprite draws nothing, a missing sound is silent.
  for (const Asset& sprite : SPRITES) (void)resources.loadSprite(sprite.file, sprite.label);
  for (const Asset& music : MUSIC) (void)resources.loadMusic(music.file, music.label);
  for (const Asset& sound : SOUNDS) (void)resources.loadSound(sound.file, sound.label);
}

// main() hashes these files when a replay is saved or played, so a new table row joins that hash
// with no change here.
std::vector<std::string> assetFiles() {
  std::vector<std::string> files;
  for (const Asset& sprite : SPRITES) files.push_back(sprite.file);
  for (const Asset& music : MUSIC) files.push_back(music.file);
  for (const Asset& sound : SOUNDS) files.push_back(sound.file);
  return files;
}
