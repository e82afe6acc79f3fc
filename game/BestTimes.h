// The player's best times, kept between runs in a small text file in the player's data folder:
// for each level the fewest steps and the fewest missiles it was cleared with, and the fewest
// steps of a whole game won. A damaged file is set aside and a folder that cannot be written
// only means the records last as long as the program; neither stops the game. The game's one
// store is opened by the program (keep()); until then there is none, so that tests and
// watchers never touch the player's folder.
#pragma once

#include <map>
#include <memory>
#include <string>

// The file's name in the folder, and its first line (the format's version).
inline const char* const BEST_TIMES_FILE = "best-times.txt";
inline const char* const BEST_TIMES_HEADER = "halvorn best times 1";

// Steps as the player reads a time: "3.6 s" below a minute, "1:13.0" from a minute on.
std::string timeText(int steps);

class BestTimes {
 public:
  // Records kept in `folder`, which is made when they are first written. Nothing is read yet.
  explicit BestTimes(std::string folder);

  // $XDG_DATA_HOME/halvorn, else $HOME/.local/share/halvorn; "" when neither says where.
  static std::string playerFolder();
  // The game's records: null until keep() opens them.
  static BestTimes* game();
  // Opens the game's records in `folder` and reads them.
  static BestTimes& keep(const std::string& folder);
  // The game's records for this run alone, read from `text` (a replay's, as the game it replays
  // had them; none when it is not records): the player's folder is neither read nor written.
  static BestTimes& keepInMemory(const std::string& text);
  // The records as the file has them.
  std::string text() const { return format(m_records); }

  // Reads the file. None: no records yet. A damaged or unreadable one is renamed with
  // ".damaged" added, with one warning line, and the records start empty.
  void load();
  // Level `level` (the first is 1) cleared in `steps` with `missiles`; saved when it beats a
  // record. True when the steps are the level's fewest so far.
  bool recordLevel(int level, int steps, int missiles);
  // A whole game won in `steps`; saved when it is the best. True when it is.
  bool recordGame(int steps);

  // 0 where there is no record.
  int getLevelSteps(int level) const;
  int getLevelMissiles(int level) const;
  int getGameSteps() const;
  // False once the folder turned out not to be writable: the records then live only in memory.
  bool isKept() const { return m_kept; }
  std::string getFile() const;

 private:
  struct LevelBest {
    int steps;
    int missiles;
  };
  struct Records {
    std::map<int, LevelBest> levels;
    int game_steps = 0;
  };

  // The file's records into `p_out`; false (and why) when it cannot be read as a records file.
  static bool parse(const std::string& text, Records* p_out, std::string* p_why);
  static std::string format(const Records& records);
  // Keeps the better of each record.
  static bool merge(const Records& from, Records* p_into);
  // Reads the file into `p_out`: true when it is there and whole; a damaged one is set aside.
  bool readFile(Records* p_out);
  void setAside(const std::string& why);
  // Writes the records, with any a program running beside this one saved meanwhile, to a
  // temporary file of this store's own and renames it over the file, so that a reader never
  // finds half a file.
  void save();
  void cannotKeep(const std::string& why);

  std::string m_folder;
  Records m_records;
  bool m_kept;
  std::string m_temp_name;
};
