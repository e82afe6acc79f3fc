// Draws every frame of every sprite file named on the command line in a real window and saves
// each as a PNG, to look at what the game's sprites show.
// Usage: sprite_gallery OUT_DIR FONT_FILE SPRITE_FILE...
#include <SFML/Graphics.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/Quorvex.h"

// Brings up just the engine managers that drawing needs, in order: log, configuration, display,
// world, resources. Then it takes the sprite files one at a time, loading each, drawing its frames
// into the window and reading the pixels back. A file that fails to load is reported and skipped,
// and the exit status is then 1.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: sprite_gallery OUT_DIR FONT_FILE SPRITE_FILE...\n");
    return 2;
  }
  std::string out_dir = argv[1];
  std::filesystem::create_directories(out_dir);
  // Set before the log manager starts, replacing any value already in the environment; the folder
  // exists by now.
  setenv("QUORVEX_LOG", (out_dir + "/gallery.log").c_str(), 1);
  if (qx::LogManager::getInstance().startUp() != 0) return 1;
  qx::Config::getInstance().loadConfig(std::string("font_file:") + argv[2] + ",");
  qx::DisplayManager& display = qx::DisplayManager::getInstance();
  if (display.startUp() != 0) return 1;
  if (qx::WorldManager::getInstance().startUp() != 0) return 1;
  // An 80 by 24 view puts its centre at (40, 12), where the sprites are drawn below.
  qx::WorldManager::getInstance().setView(qx::Box(qx::Vector(0, 0), 80, 24));
  qx::ResourceManager& resources = qx::ResourceManager::getInstance();
  if (resources.startUp() != 0) return 1;

  int failures = 0;
  for (int i = 3; i < argc; i++) {
    std::string file = argv[i];
    // The stem serves as resource label and PNG prefix: a/ship.txt gives ship, then ship-1.png.
    std::string name = std::filesystem::path(file).stem().string();
    if (resources.loadSprite(file, name) != 0) {
      std::printf("%s: not loaded (see %s/gallery.log)\n", file.c_str(), out_dir.c_str());
      failures++;
      continue;
    }
    qx::Sprite* p_sprite = resources.getSprite(name);
    for (int f = 0; f < p_sprite->getFrameCount(); f++) {
      // Presenting first clears the window, so the previous frame's drawing does not show through
      // this one.
      display.presentFrame();
      display.drawText(qx::Vector(0, 0),
                       name + " frame " + std::to_string(f + 1) + "/" +
                           std::to_string(p_sprite->getFrameCount()),
                       qx::JUSTIFY_LEFT, qx::WHITE);
      p_sprite->draw(f, qx::Vector(40, 12), p_sprite->getTransparency());
      sf::RenderWindow& window = *display.drawDirectly();
      sf::Texture shot;
      shot.create(window.getSize().x, window.getSize().y);
      // Copies the window's pixels before the next presentFrame() wipes them.
      shot.update(window);
      std::string png = out_dir + "/" + name + "-" + std::to_string(f + 1) + ".png";
      shot.copyToImage().saveToFile(png);
    }
    std::printf("%s: %d frame(s) of %dx%d, %s, slowdown %d\n", file.c_str(),
                p_sprite->getFrameCount(), p_sprite->getWidth(), p_sprite->getHeight(),
                qx::toString(p_sprite->getColor()).c_str(), p_sprite->getSlowdown());
  }
  display.shutDown();
  return failures == 0 ? 0 : 1;
}
