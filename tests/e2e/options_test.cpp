// The real program's command line: an option of ours with a missing or unusable value is told
// in one line on standard error and ends the program with the usage status before anything
// starts; `--help` lists the options and starts nothing either.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/program.h"

using namespace qxtest;

namespace {

const int USAGE_STATUS = 2;
// A program that reads its options first ends at once; one that starts the game would still
// be running long after this.
const double QUICK_EXIT_SECONDS = 10;

struct BadArguments {
  std::vector<std::string> args;
  std::vector<std::string> told;  // what the error line must show: the option, and the value
};

// Names each case by its arguments.
void PrintTo(const BadArguments& bad, std::ostream* p_out) {
  for (const std::string& arg : bad.args) *p_out << arg << ' ';
}

bool anyLog(const RunDir& run) {
  return std::filesystem::exists(run.path() + "/quorvex.log");
}

// True when some line of `text` has `option` as its first word.
bool listsOption(const std::string& text, const std::string& option) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    if (words >> first && first == option) return true;
  }
  return false;
}

class BadOption : public testing::TestWithParam<BadArguments> {};

}  // namespace

TEST_P(BadOption, IsToldInOneLineAndStartsNothing) {
  const BadArguments& bad = GetParam();
  RunDir run;
  Program program(run, Launch().withArgs(bad.args));
  ASSERT_EQ(program.waitForExit(QUICK_EXIT_SECONDS), USAGE_STATUS);

  std::string err = program.standardError();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind("halvorn: ", 0), 0u) << err;
  for (const std::string& part : bad.told) EXPECT_NE(err.find(part), std::string::npos) << err;
  EXPECT_FALSE(anyLog(run)) << "the engine started before the options were read";
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadOption,
    testing::Values(BadArguments{{"--serve", "0"}, {"--serve", "'0'"}},
                    BadArguments{{"--serve", "-1"}, {"--serve", "'-1'"}},
                    BadArguments{{"--serve", "abc"}, {"--serve", "'abc'"}},
                    BadArguments{{"--watch"}, {"--watch", "missing"}},
                    BadArguments{{"--serve-address"}, {"--serve-address", "missing"}},
                    BadArguments{{"--idle-steps", "12abc"}, {"--idle-steps", "'12abc'"}}));

TEST(Options, HelpListsEveryOptionAndStartsNothing) {
  RunDir run;
  Program program(run, Launch().withArgs({"--help"}));
  ASSERT_EQ(program.waitForExit(QUICK_EXIT_SECONDS), 0);

  std::string help = fileText(run.path() + "/stdout.txt");
  for (const char* option : {"--demo", "--idle-steps", "--record", "--record-every",
                             "--record-pairs", "--serve", "--serve-address", "--save-replay",
                             "--replay", "--terminal", "--record-cells", "--watch", "--help"})
    EXPECT_TRUE(listsOption(help, option)) << option << " is not listed in:\n" << help;
  EXPECT_EQ(program.standardError(), "");
  EXPECT_FALSE(anyLog(run)) << "the engine started for --help";
}
