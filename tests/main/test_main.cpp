// The test programs' entry. The engine's managers are single instances that live as long as the
// process, so every test case expects to run in a fresh process of its own, as CTest runs them.
// Run directly with more than one case selected (from a shell, an IDE or gdb), the program runs
// each selected case in a child process of its own, one after the other, and sums up; with one
// case selected, or when listing, it runs in this process as usual.
//
// A case that opens windows is run with --qx-window-test. CTest, given the test command's
// resource file, hands it a display of its own (CTEST_RESOURCE_GROUP_0_DISPLAY="id:91,slots:1"
// for display :91), which the case and every program it starts then use. Without one, window
// cases take turns on the display they find: each holds a lock named after it while it runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const ONE_CASE = "QX_TEST_ONE_CASE";

// The filter given on the command line, if any.
std::string filterArgument(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], "--gtest_filter=", 15) == 0) return argv[i] + 15;
  }
  return "";
}

bool hasArgument(int argc, char** argv, const char* prefix) {
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

// The cases this command line selects, as "Suite.Name", asked of the program itself.
std::vector<std::string> selectedCases(int argc, char** argv) {
  std::string command = "'" + std::string(argv[0]) + "' --gtest_list_tests";
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], "--gtest_filter=", 15) == 0 ||
        std::strncmp(argv[i], "--gtest_also_run_disabled_tests", 31) == 0)
      command += " '" + std::string(argv[i]) + "'";
  }
  setenv(ONE_CASE, "1", 1);
  std::vector<std::string> cases;
  FILE* p_list = popen(command.c_str(), "r");
  unsetenv(ONE_CASE);
  if (!p_list) return cases;
  char line[4096];
  std::string suite;
  while (std::fgets(line, sizeof line, p_list)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) continue;
    if (text[0] != ' ') {
      suite = text.substr(0, text.find(' '));  // "Suite." and perhaps a comment
    } else {
      std::string name = text.substr(2, text.find(' ', 2) - 2);
      cases.push_back(suite + name);
    }
  }
  pclose(p_list);
  return cases;
}

// Runs one case in a child process; true when it passed.
bool runAlone(int argc, char** argv, const std::string& name) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    setenv(ONE_CASE, "1", 1);
    std::vector<std::string> arguments = {argv[0], "--gtest_filter=" + name};
    for (int i = 1; i < argc; i++) {
      if (std::strncmp(argv[i], "--gtest_filter=", 15) != 0) arguments.push_back(argv[i]);
    }
    std::vector<char*> pointers;
    for (std::string& a : arguments) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    execv("/proc/self/exe", pointers.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char* const WINDOW_TEST = "--qx-window-test";

// The display number CTest gave this case, or empty.
std::string allottedDisplay() {
  const char* p_count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
  const char* p_type = std::getenv("CTEST_RESOURCE_GROUP_0");
  const char* p_given = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAY");
  // The group's resource types, "display" among them ("display" or "display,pace").
  const std::string types = std::string(",") + (p_type ? p_type : "") + ",";
  if (!p_count || !p_given || types.find(",display,") == std::string::npos) return "";
  std::string given = p_given;  // "id:91,slots:1"
  if (given.rfind("id:", 0) != 0) return "";
  return given.substr(3, given.find(',') - 3);
}

// Points DISPLAY at the display CTest gave, or waits for this process's turn on the display set.
void takeDisplay() {
  const std::string allotted = allottedDisplay();
  if (!allotted.empty()) {
    setenv("DISPLAY", (":" + allotted).c_str(), 1);
    return;
  }
  const char* p_display = std::getenv("DISPLAY");
  if (!p_display || !*p_display) return;
  std::string name = p_display;
  for (char& c : name)
    if (c == '/' || c == ':') c = '_';
  const std::string lock = "/tmp/qx-window-tests" + name + ".lock";
  int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // Held until the process ends; programs the case starts do not inherit it.
  if (fd >= 0) flock(fd, LOCK_EX);
}

// Takes --qx-window-test out of the arguments; true when it was there.
bool takeWindowTestArgument(int& argc, char** argv) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], WINDOW_TEST) == 0) {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  // Several cases run one after the other hold the display (or its turn) for them all.
  if (takeWindowTestArgument(argc, argv) && !hasArgument(argc, argv, "--gtest_list_tests"))
    takeDisplay();
  bool one_case = std::getenv(ONE_CASE) != nullptr || hasArgument(argc, argv, "--gtest_list_tests");
  std::string filter = filterArgument(argc, argv);
  // A filter naming a single case outright (as CTest gives it) needs no listing.
  bool exact = !filter.empty() && filter.find_first_of("*?:-") == std::string::npos;
  if (!one_case && !exact) {
    std::vector<std::string> cases = selectedCases(argc, argv);
    if (cases.size() > 1) {
      std::vector<std::string> failed;
      for (const std::string& name : cases) {
        if (!runAlone(argc, argv, name)) failed.push_back(name);
      }
      std::printf("\n%zu cases, each in a process of its own: %zu passed, %zu failed\n",
                  cases.size(), cases.size() - failed.size(), failed.size());
      for (const std::string& name : failed) std::printf("  FAILED %s\n", name.c_str());
      return failed.empty() ? 0 : 1;
    }
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
