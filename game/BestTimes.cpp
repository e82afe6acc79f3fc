/*
 * Keeps the fewest steps and missiles per level, and the fewest steps for a whole game, in memory
 * and in a small text file. A store is put in place by keep(), which loads the file, or by
 * keepInMemory(), which never touches the disk. New results go through merge() into the records in
 * memory, and an improvement calls save(), which first merges in what the file now holds. All disk
 * work hangs on m_kept: once a failure clears it, the records live on in memory alone.
 */
#include "game/BestTimes.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/LogManager.h"
#include "game/LevelManager.h"
#include "game/timebase.h"

namespace {

namespace fs = std::filesystem;

// Far more than a records file of fifty levels takes: anything longer is not one.
const std::uintmax_t MAX_FILE_BYTES = 16 * 1024;
// Times 20 this is 2,000,000,000, which still fits a 32-bit int; timeText() multiplies before it
// divides, so a much larger limit would overflow there.
const int MAX_STEPS = 100000000;
const int MAX_MISSILES = 1000000;

// Empty until keep() or keepInMemory() fills it. Filling it again destroys the earlier store, so
// pointers and references to that one must not be held across the call.
std::unique_ptr<BestTimes>& theGame() {
  static std::unique_ptr<BestTimes> store;
  return store;
}

// One line in the log and the same on standard error: the player seldom reads the log.
void warn(const std::string& text) {
  qx::LogManager::getInstance().writeLog("BestTimes: Warning! %s", text.c_str());
  std::fprintf(stderr, "halvorn: %s\n", text.c_str());
}

// A whole number from `low` to `high`, written plainly (no sign, no spaces).
bool readNumber(const std::string& word, int low, int high, int* p_value) {
  // from_chars stops at the first character that is no digit, so "12x" fails the comparison with
  // the end. The value may be written even when the answer is false.
  const char* p_end = word.data() + word.size();
  auto [p_stop, error] = std::from_chars(word.data(), p_end, *p_value);
  return error == std::errc() && p_stop == p_end && !word.empty() && word[0] != '-' &&
         *p_value >= low && *p_value <= high;
}

// Splits at every single space, so two in a row give an empty word and the record is refused. An
// empty line gives one empty word, which is why parse() may look at word[0] unchecked.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> found;
  std::string::size_type start = 0;
  while (true) {
    std::string::size_type space = line.find(' ', start);
    found.push_back(line.substr(start, space - start));
    if (space == std::string::npos) return found;
    start = space + 1;
  }
}

// A name no other store, in this program or another, writes to at the same time.
std::string temporaryName() {
  std::random_device device;
  char token[20];
  // Two groups of eight hex digits and the closing zero take 17 of the 20 bytes.
  std::snprintf(token, sizeof token, "%08x%08x", device(), device());
  return std::string(BEST_TIMES_FILE) + ".tmp-" + token;
}

}  // namespace

std::string timeText(int steps) {
  // Tenths of a second, rounded.
  const int tenths =
      (std::clamp(steps, 0, MAX_STEPS) * 20 + STEPS_PER_SECOND) / (2 * STEPS_PER_SECOND);
  char text[32];
  // The choice is made on the rounded tenths, so 59.96 seconds reads "1:00.0" and not "60.0 s".
  // 754 tenths give 754 / 600 = 1, 154 / 10 = 15 and 4: "1:15.4".
  if (tenths < 600)
    std::snprintf(text, sizeof text, "%d.%d s", tenths / 10, tenths % 10);
  else
    std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, tenths % 600 / 10, tenths % 10);
  return text;
}

BestTimes::BestTimes(std::string folder)
    : m_folder(std::move(folder)), m_kept(true), m_temp_name(temporaryName()) {}

// An empty answer means that no place is known; keep() then warns and holds the records in memory.
std::string BestTimes::playerFolder() {
  const char* p_data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is to be ignored.
  if (p_data != nullptr && p_data[0] == '/') return std::string(p_data) + "/halvorn";
  const char* p_home = std::getenv("HOME");
  if (p_home != nullptr && p_home[0] != '\0') return std::string(p_home) + "/.local/share/halvorn";
  return "";
}

BestTimes* BestTimes::game() {
  return theGame().get();
}

BestTimes& BestTimes::keep(const std::string& folder) {
  theGame() = std::make_unique<BestTimes>(folder);
  BestTimes& store = *theGame();
  if (folder.empty())
    store.cannotKeep("neither XDG_DATA_HOME nor HOME says where");
  else
    store.load();
  return store;
}

BestTimes& BestTimes::keepInMemory(const std::string& text) {
  theGame() = std::make_unique<BestTimes>("");
  BestTimes& store = *theGame();
  store.m_kept = false;
  std::string why;
  if (!parse(text, &store.m_records, &why)) store.m_records = Records();
  return store;
}

std::string BestTimes::getFile() const {
  return m_folder + "/" + BEST_TIMES_FILE;
}

// 0 stands for no record, which is unambiguous because recorded steps are at least 1.
int BestTimes::getLevelSteps(int level) const {
  auto found = m_records.levels.find(level);
  return found == m_records.levels.end() ? 0 : found->second.steps;
}

int BestTimes::getLevelMissiles(int level) const {
  auto found = m_records.levels.find(level);
  return found == m_records.levels.end() ? 0 : found->second.missiles;
}

int BestTimes::getGameSteps() const {
  return m_records.game_steps;
}

// The records in memory are dropped first, so a store that is not kept comes out empty.
void BestTimes::load() {
  m_records = Records();
  if (!m_kept) return;
  Records read;
  if (readFile(&read)) m_records = read;
}

// Tells whether the steps are a new best; fewer missiles alone are saved but answer false. With a
// best of 500 steps and 4 missiles, a run of 600 and 3 leaves 500 and 3 and returns false.
bool BestTimes::recordLevel(int level, int steps, int missiles) {
  if (level < 1 || level > MAX_LEVELS || steps < 1 || missiles < 1) return false;
  Records cleared;
  cleared.levels[level] = LevelBest{std::min(steps, MAX_STEPS), std::min(missiles, MAX_MISSILES)};
  // Read before merge(), which overwrites it.
  const int before = getLevelSteps(level);
  if (merge(cleared, &m_records)) save();
  return before == 0 || steps < before;
}

bool BestTimes::recordGame(int steps) {
  if (steps < 1) return false;
  Records won;
  won.game_steps = std::min(steps, MAX_STEPS);
  if (!merge(won, &m_records)) return false;
  save();
  return true;
}

// Steps and missiles improve separately, so one level's record may join two different runs. True
// means that the target changed.
bool BestTimes::merge(const Records& from, Records* p_into) {
  bool better = false;
  for (const auto& [level, best] : from.levels) {
    auto [found, added] = p_into->levels.try_emplace(level, best);
    if (added) {
      better = true;
      continue;
    }
    if (best.steps < found->second.steps) {
      found->second.steps = best.steps;
      better = true;
    }
    if (best.missiles < found->second.missiles) {
      found->second.missiles = best.missiles;
      better = true;
    }
  }
  // 0 means no game won yet, so it must neither count as the lowest number nor block a first
  // record.
  if (from.game_steps > 0 && (p_into->game_steps == 0 || from.game_steps < p_into->game_steps)) {
    p_into->game_steps = from.game_steps;
    better = true;
  }
  return better;
}

std::string BestTimes::format(const Records& records) {
  std::ostringstream text;
  text << BEST_TIMES_HEADER << '\n';
  for (const auto& [level, best] : records.levels)
    text << "level " << level << ' ' << best.steps << ' ' << best.missiles << '\n';
  if (records.game_steps > 0) text << "game " << records.game_steps << '\n';
  text << "end\n";
  return text.str();
}

// The output is written only on success, and the reason only on failure.
bool BestTimes::parse(const std::string& text, Records* p_out, std::string* p_why) {
  // Every line ends with a newline and the last says "end", so that a file cut anywhere shows.
  if (text.empty() || text.back() != '\n') {
    *p_why = "it ends in the middle of a line";
    return false;
  }
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  // The text is not empty and ends with a newline, so there is at least one line here.
  if (lines.front() != BEST_TIMES_HEADER) {
    *p_why = "its first line is not \"" + std::string(BEST_TIMES_HEADER) + "\"";
    return false;
  }
  if (lines.size() < 2 || lines.back() != "end") {
    *p_why = "it does not end with \"end\"";
    return false;
  }
  Records records;
  for (std::size_t i = 1; i + 1 < lines.size(); i++) {
    const std::vector<std::string> word = words(lines[i]);
    int level = 0, steps = 0, missiles = 0;
    // Stays false for an unknown word, a wrong count of words, a level listed twice or a second
    // "game" line.
    bool good = false;
    if (word[0] == "level" && word.size() == 4)
      good = readNumber(word[1], 1, MAX_LEVELS, &level) &&
             readNumber(word[2], 1, MAX_STEPS, &steps) &&
             readNumber(word[3], 1, MAX_MISSILES, &missiles) &&
             records.levels.try_emplace(level, LevelBest{steps, missiles}).second;
    else if (word[0] == "game" && word.size() == 2)
      good = records.game_steps == 0 && readNumber(word[1], 1, MAX_STEPS, &records.game_steps);
    if (!good) {
      *p_why = "line " + std::to_string(i + 1) + " is not a record";
      return false;
    }
  }
  *p_out = records;
  return true;
}

bool BestTimes::readFile(Records* p_out) {
  const std::string file = getFile();
  std::error_code error;
  const fs::file_status status = fs::symlink_status(file, error);
  // Tested before the error, which may be set for a missing file too. No file is the normal first
  // run, so nothing is set aside.
  if (status.type() == fs::file_type::not_found) return false;
  if (error) {
    setAside(error.message());
    return false;
  }
  // This follows links, unlike the look above: a link to a regular file passes, while one that
  // leads nowhere is set aside.
  if (!fs::is_regular_file(fs::status(file, error))) {
    setAside("it is not a file");
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    setAside(std::strerror(errno));
    return false;
  }
  // One byte over the limit, so that a longer file shows without being read whole.
  std::string text(MAX_FILE_BYTES + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the end and fail flags, so only bad() tells a real read
  // error.
  if (in.bad()) {
    setAside("it cannot be read");
    return false;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > MAX_FILE_BYTES) {
    setAside("it is far too long");
    return false;
  }
  std::string why;
  if (!parse(text, p_out, &why)) {
    setAside(why);
    return false;
  }
  return true;
}

void BestTimes::setAside(const std::string& why) {
  const std::string file = getFile();
  const std::string aside = file + ".damaged";
  std::error_code error;
  // A directory in the way of the rename goes first; an older damaged file is simply replaced.
  if (fs::is_directory(aside, error)) fs::remove_all(aside, error);
  fs::rename(file, aside, error);
  if (error) {
    // The unreadable file is still in place; clearing this keeps a later save() from replacing it.
    m_kept = false;
    warn(file + " cannot be read (" + why + ") nor set aside (" + error.message() +
         "); best times are not kept this run.");
    return;
  }
  warn(file + " cannot be read (" + why + "); set aside as " + aside +
       ", best times start afresh.");
}

void BestTimes::save() {
  if (!m_kept) return;
  // Another program may have saved records of its own since this one read the file.
  Records on_disk;
  if (readFile(&on_disk)) merge(on_disk, &m_records);
  // Checked again because readFile() may have failed to set a damaged file aside and cleared it.
  if (!m_kept) return;
  std::error_code error;
  fs::create_directories(m_folder, error);
  if (error) {
    cannotKeep(error.message());
    return;
  }
  // In the same folder as the real file, so the rename stays within one file system and replaces
  // the old records in one step.
  const std::string temp = m_folder + "/" + m_temp_name;
  std::FILE* p_file = std::fopen(temp.c_str(), "wb");
  if (p_file == nullptr) {
    cannotKeep(std::strerror(errno));
    return;
  }
  const std::string text = format(m_records);
  bool written = std::fwrite(text.data(), 1, text.size(), p_file) == text.size();
  // Closing comes first in the expression, so the file is closed even after a short write.
  // Buffered bytes may fail only now, hence the result counts.
  written = std::fclose(p_file) == 0 && written;
  if (written) fs::rename(temp, getFile(), error);
  if (written && !error) return;
  // Taken before the removal below, which reuses the error variable.
  const std::string why = written ? error.message() : "the file could not be written whole";
  fs::remove(temp, error);
  cannotKeep(why);
}

void BestTimes::cannotKeep(const std::string& why) {
  m_kept = false;
  warn("best times cannot be kept in " + (m_folder.empty() ? "a folder" : m_folder) + " (" + why +
       "); they last only until the program ends.");
}
