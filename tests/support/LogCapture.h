// Test helpers: a temporary directory, and a log pointed at a file in it whose lines can be
// read back without their time and frame prefix.
#pragma once

#include <string>
#include <vector>

namespace qxtest {

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return m_path; }
  // Writes `text` to a file in the directory and returns its full path.
  std::string write(const std::string& name, const std::string& text) const;

 private:
  std::string m_path;
};

// Sets QUORVEX_LOG to a file in a temporary directory, turns flushing on so that every line is
// in the file as soon as it is written, and (optionally) starts the log manager on it.
class LogCapture {
 public:
  explicit LogCapture(bool start = true);
  ~LogCapture();
  const std::string& path() const { return m_path; }
  // Every line of the file, prefixes removed.
  std::vector<std::string> lines() const;
  // Whether some line equals `text` exactly.
  bool has(const std::string& text) const;
  // How many lines equal `text` exactly.
  int count(const std::string& text) const;

 private:
  TempDir m_dir;
  std::string m_path;
};

// The file's lines as they are, prefixes included.
std::vector<std::string> readLines(const std::string& path);

// A log line without its "hh:mm:ss" time, the space, the frame number and the space after it.
std::string stripPrefix(const std::string& line);

// The lines of some text with their prefixes removed (for captured standard error).
std::vector<std::string> strippedLines(const std::string& text);

}  // namespace qxtest
