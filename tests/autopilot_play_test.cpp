// The autopilot playing real matches on small boards: every match ends, the player's side captures
// (regions filled, not only trails turned into ground), its cube never steps onto its own trail, it wins
// most matches against a slow bot, and the same seed plays the same match frame for frame.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "session_fixture.h"

namespace {

using testing_support::GameWorld;

struct Played {
    bool ended = false;
    bool won = false;
    int frames = 0;
    int fills = 0;          // captures of the player's side that filled a region
    int ownTrailSteps = 0;  // the player's cube entered a tile of its own trail
    std::vector<std::string> lines;
};

Played Play(const std::string& level, std::uint64_t seed, int maxFrames = 60 * 200) {
    GameWorld w({level});
    scene::SessionOptions o;
    o.seed = seed;
    o.scene.autopilot = true;
    w.Start(o);
    engine::MemoryTrace trace;
    w.session->SetTrace(&trace);
    Played p;
    while (!w.session->LevelEnded() && p.frames < maxFrames) {
        w.Frames(1);
        ++p.frames;
    }
    w.session->SetTrace(nullptr);
    p.ended = w.session->LevelEnded();
    p.won = w.session->Won().value_or(false);
    for (const std::string& line : trace.lines) {
        const auto j = nlohmann::json::parse(line);
        if (j["event"] == "capture" && j["state"] == 3 && j.contains("filled")) ++p.fills;
        if (j["event"] == "tile" && j["from"] == 3 && j["to"] == 3) ++p.ownTrailSteps;
    }
    p.lines = std::move(trace.lines);
    return p;
}

const char* kOpen8 =
    "name: Open\n"
    "bot_speed: 1\n"
    "grid:\n"
    "......r2\n"
    "......rr\n"
    "........\n"
    "........\n"
    "........\n"
    "........\n"
    "bb......\n"
    "1b......\n"
    "end\n";
const char* kStrip =
    "name: Strip\n"
    "grid:\n"
    "..........\n"
    "bb......rr\n"
    "1b......r2\n"
    "end\n";
const char* kRing =
    "name: Ring\n"
    "bot_speed: 1.5\n"
    "grid:\n"
    ".........r2\n"
    "..........r\n"
    "...........\n"
    "...-----...\n"
    "...-----...\n"
    "...-----...\n"
    "...........\n"
    "b..........\n"
    "1b.........\n"
    "end\n";
const char* kHoled =
    "name: Holed\n"
    "bot_speed: 1.5\n"
    "grid:\n"
    "....-....r2\n"
    "..-......rr\n"
    "......-....\n"
    ".-.........\n"
    ".....-..-..\n"
    "...-.......\n"
    "bb......-..\n"
    "1b.........\n"
    "end\n";

TEST(AutopilotPlay, EveryMatchOnASmallBoardEndsWithCapturesAndNoStepOntoItsOwnTrail) {
    const std::vector<std::pair<const char*, const char*>> levels = {
        {"open 8 x 8", kOpen8}, {"strip", kStrip}, {"ring", kRing}, {"holed", kHoled}};
    for (const auto& [what, text] : levels) {
        int fills = 0;
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            const Played p = Play(text, seed);
            EXPECT_TRUE(p.ended) << what << " seed " << seed;
            EXPECT_EQ(p.ownTrailSteps, 0) << what << " seed " << seed;
            fills += p.fills;
        }
        EXPECT_GT(fills, 0) << what;
    }
}

TEST(AutopilotPlay, AgainstASlowBotItWinsMostMatches) {
    int wins = 0;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) wins += Play(kOpen8, seed).won ? 1 : 0;
    EXPECT_GE(wins, 5);
}

TEST(AutopilotPlay, TheSameSeedPlaysTheSameMatchAndAnotherSeedAnotherOne) {
    const Played a = Play(kRing, 5), b = Play(kRing, 5), c = Play(kRing, 6);
    ASSERT_TRUE(a.ended);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_NE(a.lines, c.lines);
}

}  // namespace
