// Replays of whole games: the autopilot's and a player's saved with --save-replay, played back
// with --replay, and the frames both save with --record compared byte for byte (the PNG writer
// makes the same file of the same picture). A replay is played frame by frame, not by the clock:
// it may be played at another pace than it was recorded.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/events/EventMouse.h"
#include "engine/extras/replayFile.h"
#include "tests/e2e/program.h"
#include "tests/e2e/screen.h"
#include "tests/support/poll.h"

using namespace qxtest;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> savedFrames(const RunDir& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = fs::directory_iterator(dir.path() + "/frames", error);
       !error && it != fs::directory_iterator(); it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Comparison {
  int compared = 0;
  std::vector<std::string> differing;  // "frame-000123.png: 40 pixels"
};

// The frames both runs saved under one name, compared; a frame one of them skipped (its writer
// fell behind on a loaded machine) is left out.
Comparison compareFrames(const RunDir& original, const RunDir& replayed) {
  Comparison result;
  for (const std::string& name : savedFrames(original)) {
    const std::string a = original.path() + "/frames/" + name;
    const std::string b = replayed.path() + "/frames/" + name;
    if (!fs::exists(b)) continue;
    result.compared++;
    if (fileText(a) == fileText(b)) continue;
    sf::Image first, second;
    long pixels = -1;
    if (first.loadFromFile(a) && second.loadFromFile(b) && first.getSize() == second.getSize()) {
      pixels = 0;
      for (unsigned y = 0; y < first.getSize().y; y++)
        for (unsigned x = 0; x < first.getSize().x; x++)
          pixels += first.getPixel(x, y) != second.getPixel(x, y);
    }
    if (pixels != 0) result.differing.push_back(name + ": " + std::to_string(pixels) + " pixels");
  }
  return result;
}

std::string describe(const Comparison& c) {
  std::string text = std::to_string(c.compared) + " frames compared";
  for (size_t i = 0; i < c.differing.size() && i < 8; i++) text += "\n  " + c.differing[i];
  return text;
}

// The last line of the log that starts with `start`, or "".
std::string lineStarting(const Program& program, const std::string& start) {
  std::string found;
  for (const std::string& line : program.logLines())
    if (line.rfind(start, 0) == 0) found = line;
  return found;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void copyReplay(const RunDir& from, const std::string& name, const RunDir& to) {
  fs::copy_file(from.path() + "/" + name, to.path() + "/" + name,
                fs::copy_options::overwrite_existing);
}

const std::vector<std::string> RECORD = {"--record", "frames", "--record-every", "3"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

}  // namespace

// The autopilot's whole game, replayed: the same frames, and the same digests again when the
// replay is played at 1 ms a frame, which leaves the path searches a millisecond of each frame
// where the game had ten.
TEST(Replay, TheAutopilotsGameReplaysToTheSameFramesAtAnyPace) {
  RunDir original, replayed, hurried;
  {
    Program program(original, Launch()
                                  .withConfig("frame_time:10,\n")
                                  .withArgs(with({"--demo", "--save-replay", "demo.qxr"}, RECORD)));
    ASSERT_EQ(program.waitForExit(240), 0);
    ASSERT_TRUE(logHas(program, "Autopilot: level 5 cleared"));
    const std::string saved = lineStarting(program, "Replay: saved ");
    ASSERT_FALSE(saved.empty());
    std::printf("%s; the file is %ju bytes\n", saved.c_str(),
                static_cast<std::uintmax_t>(fs::file_size(original.path() + "/demo.qxr")));
    // A whole game without a player's input is its seed, settings and digests: a few kilobytes.
    EXPECT_LT(fs::file_size(original.path() + "/demo.qxr"), 8192u);
  }
  copyReplay(original, "demo.qxr", replayed);
  {
    Program program(
        replayed,
        Launch().withConfig("frame_time:10,\n").withArgs(with({"--replay", "demo.qxr"}, RECORD)));
    ASSERT_EQ(program.waitForExit(240), 0) << program.standardError();
    const std::string end = lineStarting(program, "Replay: played to its end, ");
    EXPECT_NE(end.find("checks alike"), std::string::npos) << end;
    EXPECT_TRUE(logHas(program, "Autopilot: level 5 cleared"));
  }
  const Comparison frames = compareFrames(original, replayed);
  std::printf("the autopilot's game and its replay: %s\n", describe(frames).c_str());
  EXPECT_GT(frames.compared, 300) << describe(frames);
  EXPECT_TRUE(frames.differing.empty()) << describe(frames);

  copyReplay(original, "demo.qxr", hurried);
  Program program(hurried,
                  Launch().withConfig("frame_time:1,\n").withArgs({"--replay", "demo.qxr"}));
  ASSERT_EQ(program.waitForExit(240), 0) << program.standardError();
  const std::string end = lineStarting(program, "Replay: played to its end, ");
  EXPECT_NE(end.find("checks alike"), std::string::npos) << end;
}

// A player's short game: the splash skipped, P, a missile steered through level 1's gap by
// reading the window, and Q once level 2 shows. Its replay, played ten times as fast, shows the
// same frames; the replay with the one click turned into a right click goes another way, and
// says at which frame.
TEST(Replay, APlayersGameReplaysIdenticallyAndOneEventChangedGoesAnotherWay) {
  RunDir original, replayed, changed;
  {
    Program program(original, Launch()
                                  .withConfig("frame_time:100,\n")
                                  .withArgs(with({"--save-replay", "mine.qxr"}, RECORD)));
    ASSERT_TRUE(reachStartScreen(program));
    ASSERT_TRUE(startLevel1(program));
    ASSERT_TRUE(steerThroughTheGapAtTheTarget(program));
    ASSERT_TRUE(waitUntil([&] { return level2WallsShown(program.shot()); }, 60));
    ASSERT_TRUE(program.key("q"));
    ASSERT_EQ(program.waitForExit(30), 0);
    std::printf("%s; the file is %ju bytes\n", lineStarting(program, "Replay: saved ").c_str(),
                static_cast<std::uintmax_t>(fs::file_size(original.path() + "/mine.qxr")));
  }
  copyReplay(original, "mine.qxr", replayed);
  {
    Program program(
        replayed,
        Launch().withConfig("frame_time:10,\n").withArgs(with({"--replay", "mine.qxr"}, RECORD)));
    ASSERT_EQ(program.waitForExit(120), 0) << program.standardError();
    const std::string end = lineStarting(program, "Replay: played to its end, ");
    EXPECT_NE(end.find("checks alike"), std::string::npos) << end;
  }
  const Comparison frames = compareFrames(original, replayed);
  std::printf("the player's game and its replay: %s\n", describe(frames).c_str());
  EXPECT_GT(frames.compared, 50) << describe(frames);
  EXPECT_TRUE(frames.differing.empty()) << describe(frames);

  // The click that fired the missile, made a right click: the silo does not fire.
  qx::Replay replay;
  std::string why;
  ASSERT_TRUE(qx::readReplayFile(original.path() + "/mine.qxr", &replay, &why)) << why;
  int click_frame = -1;
  for (qx::ReplayFrame& frame : replay.frames) {
    for (qx::ReplayEvent& event : frame.events) {
      if (click_frame < 0 && event.kind == qx::ReplayEvent::MOUSE && event.action == qx::CLICKED &&
          event.code == qx::Mouse::LEFT) {
        event.code = qx::Mouse::RIGHT;
        click_frame = frame.frame;
      }
    }
  }
  ASSERT_GE(click_frame, 0);
  ASSERT_TRUE(qx::writeReplayFile(changed.path() + "/mine.qxr", replay, &why)) << why;
  Program program(changed,
                  Launch().withConfig("frame_time:10,\n").withArgs({"--replay", "mine.qxr"}));
  EXPECT_EQ(program.waitForExit(120), 1);
  int frame = -1;
  const std::vector<std::string> lines = linesOf(program.standardError());
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(std::sscanf(lines.back().c_str(),
                        "halvorn: the replay went another way at frame %d: ", &frame),
            1)
      << program.standardError();
  std::printf("the click made a right click at frame %d: %s\n", click_frame, lines.back().c_str());
  // Found at the first digest after the click, taken every 30 frames.
  EXPECT_GE(frame, click_frame);
  EXPECT_LE(frame, click_frame + 30);
  EXPECT_TRUE(logHas(program,
                     "Replay: the game went another way at frame " + std::to_string(frame) + ": "));
}

// A replay this program cannot play as it was played says so in one line and starts no game.
TEST(Replay, AReplayThisProgramCannotPlayIsRefusedInOneLine) {
  qx::Replay base;
  base.engine_version = "4.22";
  base.frame_count = 10;
  struct Case {
    std::string bytes;
    std::string why;
  };
  qx::Replay old = base;
  old.engine_version = "4.21";
  const std::string whole = qx::encodeReplay(base);
  const Case cases[] = {
      {qx::encodeReplay(old),
       "the replay was recorded by engine version 4.21; this is version 4.22, which may play it "
       "another way"},
      // This replay's asset hash is 0, which no game's files give.
      {whole, "the replay was recorded with other game assets (sprites or sounds differ)"},
      {whole.substr(0, whole.size() / 2), ""},
      {"not a replay at all", ""},
  };
  for (const Case& c : cases) {
    RunDir run;
    std::ofstream(run.path() + "/game.qxr", std::ios::binary) << c.bytes;
    Program program(run, Launch().withArgs({"--replay", "game.qxr"}));
    EXPECT_EQ(program.waitForExit(60), 1);
    // The window library may have its own say first; the game's is the last line.
    const std::vector<std::string> lines = linesOf(program.standardError());
    ASSERT_FALSE(lines.empty());
    const std::string& told = lines.back();
    const std::string start = "halvorn: cannot play the replay game.qxr: ";
    EXPECT_EQ(told.rfind(start, 0), 0u) << program.standardError();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("halvorn:", 0) == 0; }),
              1)
        << program.standardError();
    if (!c.why.empty()) {
      EXPECT_EQ(told, start + c.why + ".");
    }
    EXPECT_FALSE(logHas(program, "Replay: playing"));
  }
}
