// What a whole demo game leaves in the program's log, read after the program ended: every level
// cleared once, with the game's 20 missiles at most, by nothing but mouse moves and one left click
// per missile. Checked on the served demo that the watch tests play.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/program.h"

namespace qxtest {

inline std::vector<std::string> linesStarting(const Program& program, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : program.logLines())
    if (line.rfind(start, 0) == 0) found.push_back(line);
  return found;
}

inline void expectAFairDemoGame(const Program& program) {
  // Every level cleared, none lost, and the missiles add up to no more than the game's 20.
  int missiles = 0;
  for (int level = 1; level <= 5; level++) {
    std::vector<std::string> lines =
        linesStarting(program, "Autopilot: level " + std::to_string(level) + " ");
    ASSERT_EQ(lines.size(), 1u) << "level " << level;
    int used = 0, steps = 0;
    ASSERT_EQ(
        std::sscanf(lines[0].c_str(), "Autopilot: level %*d cleared with %d missiles in %d steps",
                    &used, &steps),
        2)
        << lines[0];
    EXPECT_GE(used, 1);
    EXPECT_LT(steps, 1815) << lines[0];
    missiles += used;
  }
  EXPECT_LE(missiles, 20);

  // What it sent, counted where it hands events to the input manager: one left click per
  // missile the game flew, and mouse moves; its only outlet builds nothing else.
  std::vector<std::string> sent = linesStarting(program, "Autopilot: sent ");
  ASSERT_EQ(sent.size(), 1u);
  int moves = 0, clicks = 0;
  ASSERT_EQ(std::sscanf(sent[0].c_str(),
                        "Autopilot: sent %d mouse moves and %d left clicks, no other input", &moves,
                        &clicks),
            2)
      << sent[0];
  EXPECT_EQ(clicks, missiles);
  EXPECT_GT(moves, 100);
}

}  // namespace qxtest
