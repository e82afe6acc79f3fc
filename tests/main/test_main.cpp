// The test programs' entry. The engine's managers are single instances that live as long as the
// process, so every test case expects to run in a fresh process of its own, as CTest runs them.
// Run directly with more than one case selected (from a shell, an IDE or gdb), the program runs
// each selected case in a child process of its own, one after the other, and sums up; with one
// case selected, or when listing, it runs in this process as usual.
#include <gtest/gtest.h>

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

}  // namespace

int main(int argc, char** argv) {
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
