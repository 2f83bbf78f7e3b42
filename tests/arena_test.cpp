// `floorclaim arena` as a designer runs it: a few autopilot-against-bot matches on two small levels, every
// match ending, the same results for the same seeds whatever the number of workers, the table and the JSON
// telling the same story, a stalled match listed with the command that replays it, and usage errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;

using Result = testing_support::ProgramResult;

struct Dirs : testing_support::ScratchFiles {
    Dirs() : ScratchFiles("arena") {}
};

Result Arena(const Dirs& d, const std::string& args) {
    return testing_support::RunProgram(d, "arena " + args);
}

constexpr const char* kTiny =
    "name: Tiny\n"
    "grid:\n"
    "..r2\n"
    "...r\n"
    "b...\n"
    "1b..\n"
    "end\n";
constexpr const char* kStrip =
    "name: Strip\n"
    "grid:\n"
    "1b...r2\n"
    "bb...rr\n"
    "end\n";

TEST(ArenaTest, EveryMatchEndsAndTheSameSeedsGiveTheSameResults) {
    Dirs d;
    d.Write("levels/01-tiny.level", kTiny);
    d.Write("levels/02-strip.level", kStrip);
    const std::string common =
        "--matches 4 --seed 7 --time-limit 120 --level-dir " + (d.root / "levels").string();
    const Result a = Arena(d, common + " --json --jobs 1");
    const Result b = Arena(d, common + " --json --jobs 3");
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.err.find("8/8 matches played"), std::string::npos) << a.err;

    const auto j = nlohmann::json::parse(a.out);
    ASSERT_EQ(j["levels"].size(), 2u);
    const char* names[] = {"Tiny", "Strip"};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& l = j["levels"][i];
        EXPECT_EQ(l["level"], static_cast<int>(i));
        EXPECT_EQ(l["name"], names[i]);
        EXPECT_EQ(l["matches"], 4);
        EXPECT_TRUE(l["stalled"].empty()) << l.dump();
        EXPECT_EQ(l["player_wins"].get<int>() + l["bot_wins"].get<int>(), 4) << l.dump();
        ASSERT_TRUE(l["median_seconds"].is_number()) << l.dump();
        EXPECT_GT(l["median_seconds"].get<double>(), 0.05);
        EXPECT_LE(l["median_seconds"].get<double>(), l["longest_seconds"].get<double>());
        EXPECT_LE(l["longest_seconds"].get<double>(), 120.0);
    }

    // The table carries the same numbers.
    const Result t = Arena(d, common + " --jobs 2");
    ASSERT_EQ(t.code, 0) << t.err;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& l = j["levels"][i];
        char row[128];
        std::snprintf(row, sizeof row, "%5zu  %-5s  %7d  %11d  %8d  %8.1f  %9.1f  %7d", i, names[i], 4,
                      l["player_wins"].get<int>(), l["bot_wins"].get<int>(),
                      l["median_seconds"].get<double>(), l["longest_seconds"].get<double>(), 0);
        EXPECT_NE(t.out.find(row), std::string::npos) << "missing row '" << row << "' in\n" << t.out;
    }
}

TEST(ArenaTest, OtherSeedsPlayOtherMatches) {
    Dirs d;
    d.Write("levels/01-strip.level", kStrip);
    const std::string dir = " --time-limit 120 --level-dir " + (d.root / "levels").string() + " --json";
    const Result a = Arena(d, "--matches 6 --seed 1" + dir);
    const Result b = Arena(d, "--matches 6 --seed 1000" + dir);
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    const auto la = nlohmann::json::parse(a.out)["levels"][0], lb = nlohmann::json::parse(b.out)["levels"][0];
    EXPECT_TRUE(la["player_wins"] != lb["player_wins"] || la["median_seconds"] != lb["median_seconds"] ||
                la["longest_seconds"] != lb["longest_seconds"])
        << la.dump() << "\n"
        << lb.dump();
}

TEST(ArenaTest, AMatchOverTheTimeLimitIsListedWithItsReplayCommand) {
    Dirs d;
    d.Write("levels/01-strip.level", kStrip);
    const std::string dir = " --level-dir " + (d.root / "levels").string();
    const Result j = Arena(d, "--matches 2 --seed 5 --time-limit 1 --json" + dir);
    ASSERT_EQ(j.code, 0) << j.err;
    const auto l = nlohmann::json::parse(j.out)["levels"][0];
    EXPECT_EQ(l["stalled"], nlohmann::json::array({5, 6}));
    EXPECT_EQ(l["player_wins"], 0);
    EXPECT_EQ(l["bot_wins"], 0);
    EXPECT_TRUE(l["median_seconds"].is_null());
    const Result t = Arena(d, "--matches 2 --seed 5 --time-limit 1" + dir);
    ASSERT_EQ(t.code, 0) << t.err;
    EXPECT_NE(t.out.find("floorclaim sim --level 0 --seed 6 --autopilot --frames 60"), std::string::npos)
        << t.out;
}

TEST(ArenaTest, UsageErrorsExitTwoAndBrokenLevelsExitOne) {
    Dirs d;
    for (const char* args : {"", "--matches 0", "--matches x", "--matches 2 --jobs 0",
                             "--matches 2 --time-limit 0", "--matches 2 --frobnicate", "--matches",
                             "--matches 2 --seed 18446744073709551616", "--matches 2 --time-limit nan"}) {
        const Result r = Arena(d, args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err.find("usage: floorclaim arena"), std::string::npos) << args;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    d.Write("bad/01-bad.level", "name: Bad\ngrid:\n1bq\nend\n");
    const Result r = Arena(d, "--matches 2 --level-dir " + (d.root / "bad").string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("01-bad.level"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

}  // namespace
