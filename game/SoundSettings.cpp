/*
 * Keeps the volume and the mute flag as three lines of text: a header, "volume N" and "muted 0" or
 * "muted 1". load() takes both values or neither, since it assigns nothing until the whole file
 * has passed its checks. save() writes a complete new file and then renames it over the old one,
 * so a failed write leaves the earlier settings in place.
 */
#include "game/SoundSettings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/core/LogManager.h"

namespace {
void logLine(const std::string& line) {
  // The fixed "%s" keeps a percent sign in a file name from being read as a format directive.
  qx::LogManager::getInstance().writeLog("%s", line.c_str());
}
}  // namespace

SoundSettings::SoundSettings(std::string folder) : m_folder(std::move(folder)) {}

void SoundSettings::setVolume(int percent) {
  // Rounds to the nearest ten, halves upwards: 44 gives 49 / 10 * 10 = 40, and 45 gives 50. The
  // clamp comes last, so 130 ends as 100 and -20 as 0.
  m_volume = std::clamp((percent + 5) / 10 * 10, 0, 100);
}

void SoundSettings::load() {
  if (m_folder.empty()) return;
  const std::string file = m_folder + "/" + SOUND_SETTINGS_FILE;
  std::ifstream in(file);
  if (!in) return;
  std::string header, volume_word, muted_word;
  int volume = -1, muted = -1;
  std::getline(in, header);
  in >> volume_word >> volume >> muted_word >> muted;
  if (header != SOUND_SETTINGS_HEADER || !in || volume_word != "volume" || muted_word != "muted" ||
      volume < 0 || volume > 100 || (muted != 0 && muted != 1)) {
    logLine("SoundSettings: Warning! " + file + " is not a settings file; the defaults apply.");
    return;
  }
  setVolume(volume);
  m_muted = muted == 1;
}

bool SoundSettings::save() const {
  if (m_folder.empty()) return false;
  std::error_code error;
  // The error is not looked at here: without the folder, opening the temporary file fails and is
  // reported below.
  std::filesystem::create_directories(m_folder, error);
  const std::string file = m_folder + "/" + SOUND_SETTINGS_FILE;
  // A name of this program's own, so that two programs saving at once never write one file.
  const std::string temporary = file + ".new" + std::to_string(std::random_device()());
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << SOUND_SETTINGS_HEADER << "\nvolume " << m_volume << "\nmuted " << (m_muted ? 1 : 0)
        << "\n";
    // Pushes buffered text out now, so that a full disk shows in the test that follows.
    out.flush();
    if (!out) {
      if (!m_told)
        logLine("SoundSettings: cannot write " + temporary + "; the sound settings last this run.");
      m_told = true;
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, file, error);
  if (error) {
    // The message is read before remove() reuses `error`.
    if (!m_told) logLine("SoundSettings: cannot write " + file + ": " + error.message() + ".");
    m_told = true;
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}
