// Checks sprite files with the engine's own loader: for each file, its verdict (the frames and
// size it holds, or that it does not load) and every message the loader wrote on the way.
// With --frames, every frame of a loaded sprite is shown as text.
// Usage: check_sprites [--frames] [FILE ...]   (default: every sprites/*-spr.txt)
// Exits 1 when any file does not load.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/LogManager.h"
#include "engine/display/Color.h"
#include "engine/resources/ResourceManager.h"

namespace {

// What the log file holds past `offset`, line by line, without the time and frame number.
std::vector<std::string> linesSince(const std::string& path, std::streamoff offset) {
  std::ifstream in(path);
  in.seekg(offset);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // "HH:MM:SS    N text": the text starts after the second field.
    std::size_t time_end = line.find(' ');
    std::size_t number = line.find_first_not_of(' ', time_end);
    std::size_t text = number == std::string::npos ? std::string::npos : line.find(' ', number);
    lines.push_back(text == std::string::npos ? line : line.substr(text + 1));
  }
  return lines;
}

std::streamoff sizeOf(const std::string& path) {
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::streamoff>(size);
}

}  // namespace

int main(int argc, char** argv) {
  bool show_frames = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--frames") == 0)
      show_frames = true;
    else
      files.push_back(argv[i]);
  }
  if (files.empty()) {
    for (const auto& entry : std::filesystem::directory_iterator("sprites")) {
      std::string name = entry.path().string();
      if (name.size() > 8 && name.compare(name.size() - 8, 8, "-spr.txt") == 0)
        files.push_back(name);
    }
    std::sort(files.begin(), files.end());
  }

  char log_template[] = "/tmp/check_sprites-XXXXXX";
  int fd = mkstemp(log_template);
  if (fd < 0) {
    std::fprintf(stderr, "check_sprites: no temporary log file\n");
    return 2;
  }
  close(fd);
  std::string log_path = log_template;
  setenv("QUORVEX_LOG", log_path.c_str(), 1);
  qx::LogManager& log = qx::LogManager::getInstance();
  qx::ResourceManager& rm = qx::ResourceManager::getInstance();
  if (log.startUp() != 0 || rm.startUp() != 0) {
    std::fprintf(stderr, "check_sprites: the log or the resource manager did not start\n");
    return 2;
  }
  log.setFlush(true);

  int broken = 0;
  for (std::size_t i = 0; i < files.size(); i++) {
    const std::string& file = files[i];
    std::streamoff before = sizeOf(log_path);
    std::string label = "sprite" + std::to_string(i);
    bool loaded = rm.loadSprite(file, label) == 0;
    std::vector<std::string> messages = linesSince(log_path, before);
    if (loaded) {
      qx::Sprite* p_sprite = rm.getSprite(label);
      std::printf("%s: ok, %d frame%s of %d x %d, %s, slowdown %d\n", file.c_str(),
                  p_sprite->getFrameCount(), p_sprite->getFrameCount() == 1 ? "" : "s",
                  p_sprite->getWidth(), p_sprite->getHeight(),
                  qx::toString(p_sprite->getColor()).c_str(), p_sprite->getSlowdown());
      for (const std::string& m : messages) std::printf("  %s\n", m.c_str());
      if (show_frames) {
        for (int f = 0; f < p_sprite->getFrameCount(); f++) {
          qx::Frame frame = p_sprite->getFrame(f);
          const std::string& text = frame.getString();
          std::printf("  frame %d\n", f);
          for (int row = 0; row < p_sprite->getHeight(); row++) {
            std::size_t start = static_cast<std::size_t>(row) * p_sprite->getWidth();
            std::printf("  |%s|\n", text.substr(start, p_sprite->getWidth()).c_str());
          }
        }
      }
    } else {
      broken++;
      std::printf("%s: does not load\n", file.c_str());
      for (const std::string& m : messages) std::printf("  %s\n", m.c_str());
    }
  }
  rm.shutDown();
  log.shutDown();
  std::remove(log_path.c_str());
  std::printf("%zu file%s, %d that do%s not load\n", files.size(), files.size() == 1 ? "" : "s",
              broken, broken == 1 ? "es" : "");
  return broken == 0 ? 0 : 1;
}
