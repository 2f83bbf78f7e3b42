// `floorclaim check` on tiny fixture levels: the problems that make a level unplayable (empty tiles no mover
// can reach, a side walled in from the start), the reader's own reports passed on with their lines, the
// figures of the matches, a stalled match listed with its replay command, and the exit codes.
#include <gtest/gtest.h>

#include <string>

#include "program_fixture.h"
#include "scene/level_problems.h"

namespace {

namespace fs = std::filesystem;

using Result = testing_support::ProgramResult;

struct Dirs : testing_support::ScratchFiles {
    Dirs() : ScratchFiles("check") {}
};

Result Check(const Dirs& d, const std::string& args) {
    return testing_support::RunProgram(d, "check " + args);
}

scene::LevelDesc Parse(const std::string& text) {
    std::vector<scene::LoadError> errors;
    scene::LevelDesc l = scene::ParseLevel(text, "fixture.level", errors);
    for (const auto& e : errors) ADD_FAILURE() << scene::FormatError(e);
    return l;
}

constexpr const char* kGood =
    "name: Good\n"
    "grid:\n"
    "..r2\n"
    "...r\n"
    "b...\n"
    "1b..\n"
    "end\n";

TEST(CheckProblems, WhatMakesALevelUnplayable) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> problems;
    };
    const std::vector<Case> cases = {
        {"a good level", kGood, {}},
        {"a pocket walled off by holes",
         "grid:\n"
         "1b.-..\n"
         "bb.-.-\n"
         "...--.\n"
         "....r2\n"
         "end\n",
         {"3 empty tiles that no mover can ever reach: (4, 2) (4, 3) (5, 3) (walled off by holes and the "
          "sides' "
          "ground)"}},
        {"empty tiles behind the bot's ground are reached by the bot",
         "grid:\n"
         "1b....\n"
         "bb..rr\n"
         "....r.\n"
         "....r2\n"
         "end\n",
         {}},
        {"empty tiles inside the player's ground are reached over it",
         "grid:\n"
         "bbbb....\n"
         "b..b....\n"
         "bbbb..r2\n"
         "1b......\n"
         "end\n",
         {}},
        {"the bot walled in by the player's ground",
         "grid:\n"
         "1bbb\n"
         "bb2b\n"
         "bbbb\n"
         "....\n"
         "end\n",
         {"the bot is walled in from the start: no empty tile can be reached from its start at (2, 2)"}},
        {"the player walled in by holes, the empty tiles it cannot reach reached by the bot",
         "grid:\n"
         "1b-...\n"
         "bb-...\n"
         "---.r2\n"
         "end\n",
         {"the player is walled in from the start: no empty tile can be reached from its start at (0, 2)"}},
        {"a generated board", "generate: 5 5\nplayer: 0 0\nbot: 4 4\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(scene::FindLevelProblems(Parse(c.text)), c.problems) << c.what;
}

TEST(CheckProblems, ARegionReachedByTheRivalOnlyThroughItsOwnGroundIsStillReached) {
    // The pocket at the top right is enclosed by red ground: the bot reaches it, the player never does.
    const scene::LevelDesc l = Parse(
        "grid:\n"
        "....rr.\n"
        "1b..r2r\n"
        "bb..rrr\n"
        "end\n");
    EXPECT_TRUE(scene::FindLevelProblems(l).empty());
}

TEST(CheckCommand, AGoodLevelPassesWithItsFigures) {
    Dirs d;
    d.Write("levels/01-good.level", kGood);
    const Result r = Check(d, "--matches 3 --time-limit 120 " + (d.root / "levels").string());
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("01-good.level: Good, 4 x 4: autopilot won "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" of 3 ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", 0 stalled"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("check: 1 level file, 1 good, 0 with problems"), std::string::npos) << r.out;
}

TEST(CheckCommand, ProblemsOfEveryFileAreReportedAndTheGoodOnesStillPlayed) {
    Dirs d;
    d.Write("levels/01-good.level", kGood);
    d.Write("levels/02-broken.level", "name: Broken\ngrid:\n1bq\nend\n");
    d.Write("levels/03-walled.level", "grid:\n1bbb\nbb2b\nbbbb\n....\nend\n");
    d.Write("levels/04-hole.level", "player: 5 5\ngrid:\n.b.\n..2\nend\n");
    const Result r = Check(d, (d.root / "levels").string() + " --matches 2 --time-limit 60");
    EXPECT_EQ(r.code, 1);
    const std::string dir = (d.root / "levels").string();
    EXPECT_NE(r.out.find(dir + "/02-broken.level:3: unknown tile character 'q' (column 3)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(dir + "/03-walled.level: the bot is walled in from the start"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(dir + "/04-hole.level:1: player start at (5, 5) is not on a tile"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("01-good.level: Good, 4 x 4: autopilot won "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("check: 4 level files, 1 good, 3 with problems"), std::string::npos) << r.out;
}

TEST(CheckCommand, AStalledMatchIsListedWithItsReplayCommand) {
    Dirs d;
    d.Write("levels/01-good.level", kGood);
    const fs::path file = d.Write("levels/02-wide.level",
                                  "name: Wide\n"
                                  "grid:\n"
                                  "1b..........\n"
                                  "bb..........\n"
                                  "..........r2\n"
                                  "end\n");
    const Result r = Check(d, "--matches 2 --seed 5 --time-limit 1 " + file.string());
    EXPECT_EQ(r.code, 1);
    const std::string dir = (d.root / "levels").string();
    EXPECT_NE(r.out.find("2 stalled"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stalled, seed 6:  floorclaim sim --level-dir " + dir +
                         " --level 1 --seed 6 --autopilot --frames 60 --board"),
              std::string::npos)
        << r.out;
}

TEST(CheckCommand, TheMarkdownTableHasOneRowPerLevel) {
    Dirs d;
    d.Write("levels/01-good.level", kGood);
    const Result r = Check(d, "--markdown --matches 1 " + (d.root / "levels").string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("| level | file | name | size | autopilot wins | median s | longest s | stalled |"),
              std::string::npos);
    EXPECT_NE(r.out.find("| 0 | `01-good.level` | Good | 4 x 4 | "), std::string::npos) << r.out;
}

TEST(CheckCommand, UsageErrorsExitTwo) {
    Dirs d;
    d.Write("levels/01-good.level", kGood);
    const std::string dir = (d.root / "levels").string();
    const std::vector<std::string> usages = {"",
                                             "--matches 1",
                                             "--matches x " + dir,
                                             "--frobnicate " + dir,
                                             "--matches",
                                             "--seed 18446744073709551615 --matches 2 " + dir};
    for (const std::string& args : usages) {
        const Result r = Check(d, args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err.find("usage: floorclaim check"), std::string::npos) << args << r.err;
    }
}

TEST(CheckCommand, AMissingFileIsAProblem) {
    Dirs d;
    const Result r = Check(d, "--matches 1 " + (d.root / "nowhere.level").string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("nowhere.level: file not found"), std::string::npos) << r.out;
}

}  // namespace
