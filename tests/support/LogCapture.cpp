/*
 * Gives a test its own log file and reads it back as plain messages. LogCapture points the log at
 * a file in its TempDir, and lines() rereads that file on each call, so has() and count() see
 * whatever has been written so far.
 */
#include "tests/support/LogCapture.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/LogManager.h"

namespace qxtest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qxtest-XXXXXX").string();
  // mkdtemp() replaces the X's in place, hence the writable buffer.
  char* p_made = mkdtemp(pattern.data());
  m_path = p_made ? p_made : pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
  std::string file = m_path + "/" + name;
  std::ofstream out(file, std::ios::binary);
  out << text;
  return file;
}

LogCapture::LogCapture(bool start) : m_path(m_dir.path() + "/test.log") {
  setenv("QUORVEX_LOG", m_path.c_str(), 1);
  qx::LogManager& log = qx::LogManager::getInstance();
  log.setFlush(true);
  if (start) log.startUp();
}

// This body runs before m_dir is destroyed, so the log is shut down while its directory still
// exists.
LogCapture::~LogCapture() {
  qx::LogManager& log = qx::LogManager::getInstance();
  if (log.isStarted()) log.shutDown();
  unsetenv("QUORVEX_LOG");
}

std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> LogCapture::lines() const {
  std::vector<std::string> lines;
  for (const std::string& line : readLines(m_path)) lines.push_back(stripPrefix(line));
  return lines;
}

bool LogCapture::has(const std::string& text) const {
  return count(text) > 0;
}

int LogCapture::count(const std::string& text) const {
  int n = 0;
  for (const std::string& line : lines()) n += line == text;
  return n;
}

// Skips the time, any padding, the frame number and one space: "12:34:56 7 hello" gives "hello".
// Further spaces belong to the message, and lines under nine characters come back whole.
std::string stripPrefix(const std::string& line) {
  size_t at = 9;  // "hh:mm:ss "
  if (line.size() < at) return line;
  while (at < line.size() && line[at] == ' ') at++;
  while (at < line.size() &&
         (std::isdigit(static_cast<unsigned char>(line[at])) || line[at] == '-'))
    at++;
  if (at < line.size() && line[at] == ' ') at++;
  return line.substr(at);
}

std::vector<std::string> strippedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(stripPrefix(line));
  return lines;
}

}  // namespace qxtest
