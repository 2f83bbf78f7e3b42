// The capture of enclosed regions, case by case: the pocket cut off by a trail,
// the limits of 14 (several candidates) and 6 (the only one), ties, a
// single-tile trail, the bot's silent captures, trails kept as trails, and the
// points each capture credits.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using fc::BlockState;
using fc::Cell;
using fixture::World;

constexpr BlockState T1 = BlockState::Player1Painting, T2 = BlockState::Player2Painting;

struct CaptureCase {
    const char* name;
    const char* before;
    BlockState state;         // the trail being closed
    std::vector<Cell> last3;  // the painter's list, newest first
    Cell own, rival;          // where the two movers stand
    const char* after;
    const char* candidates;  // the candidate sizes as traced
    int sounds;              // fill sounds (and pulses)
    bool doNotReverse = false;
};

void PrintTo(const CaptureCase& c, std::ostream* os) {
    *os << c.name;
}

class Capture : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(Capture, FillsWhatTheRulesSay) {
    const CaptureCase& c = GetParam();
    World w;
    w.Board(c.before);
    fc::CubeMovement& own = w.AddMover(c.state, static_cast<float>(c.own.x), static_cast<float>(c.own.y));
    w.AddMover(fc::BlockT::BlockTeamSwitch(c.state), static_cast<float>(c.rival.x),
               static_cast<float>(c.rival.y));
    w.Settle();
    World::Painter(own).Last3PaintedBlocks = c.last3;
    const int points1 = w.Points(T1), points2 = w.Points(T2);
    w.trace.lines.clear();

    w.field->CheckForPainted(c.state, c.doNotReverse, true, true);

    EXPECT_EQ(w.Picture(), World::Normalised(c.after));
    const auto capture = w.Events("capture");
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_NE(capture[0].find(std::string("\"candidates\":") + c.candidates), std::string::npos)
        << capture[0];
    EXPECT_EQ(static_cast<int>(w.Events("sound").size()), c.sounds);
    EXPECT_EQ(static_cast<int>(w.Events("haptic").size()), c.sounds);
    if (c.sounds) {
        EXPECT_NE(w.Events("sound")[0].find("\"name\":\"Fill\",\"source\":\"Field\""), std::string::npos);
        EXPECT_NE(w.Events("sound")[0].find("\"random_pitch\":false,\"carrier\":false"), std::string::npos);
    }
    // The newest entry of the painter's list is gone, the rest stays.
    EXPECT_EQ(World::Painter(own).Last3PaintedBlocks, std::vector<Cell>(c.last3.begin() + 1, c.last3.end()));
    // Every tile that became solid credited its side once; nothing was debited.
    int gained1 = 0, gained2 = 0;
    for (const auto& line : w.Events("tile")) {
        gained1 += line.find("\"to\":1") != std::string::npos;
        gained2 += line.find("\"to\":2") != std::string::npos;
    }
    w.Run(3);
    EXPECT_EQ(w.Points(T1) - points1, gained1);
    EXPECT_EQ(w.Points(T2) - points2, gained2);
}

INSTANTIATE_TEST_SUITE_P(Board, Capture,
                         ::testing::Values(
                             // Side 1 owns the column x = 0; its trail (1,3) (2,3) (2,2) (2,1) (2,0)
                             // (1,0) cuts off a pocket of two tiles, and the recent cells also
                             // border the open board: two candidates, the pocket wins.
                             CaptureCase{"PocketOfTwo",
                                         R"(
                        b.........
                        b.........
                        b.........
                        b.........
                        b.........
                        b.........
                        bBB.......
                        b.B.......
                        b.B.......
                        bBB.......)",
                                         T1,
                                         {{1, 0}, {2, 0}, {2, 1}},
                                         {0, 0},
                                         {9, 9},
                                         R"(
                        b.........
                        b.........
                        b.........
                        b.........
                        b.........
                        b.........
                        bbb.......
                        bbb.......
                        bbb.......
                        bbb.......)",
                                         "[2,82]",
                                         1},
                             // The same closure by the bot: the same rules in red, no sound and no
                             // pulse.
                             CaptureCase{"BotPocketOfTwo",
                                         R"(
                        r.........
                        r.........
                        r.........
                        r.........
                        r.........
                        r.........
                        rRR.......
                        r.R.......
                        r.R.......
                        rRR.......)",
                                         T2,
                                         {{1, 0}, {2, 0}, {2, 1}},
                                         {0, 0},
                                         {9, 9},
                                         R"(
                        r.........
                        r.........
                        r.........
                        r.........
                        r.........
                        r.........
                        rrr.......
                        rrr.......
                        rrr.......
                        rrr.......)",
                                         "[2,82]",
                                         0},
                             // A wall of trail splits the board into 15 and 20 tiles: the smaller is
                             // too large.
                             CaptureCase{"SmallerCandidateOfFifteen",
                                         R"(
                        b...B....
                        b...B....
                        b...B....
                        b...B....
                        b...B....)",
                                         T1,
                                         {{4, 4}, {4, 3}, {4, 2}},
                                         {0, 0},
                                         {8, 0},
                                         R"(
                        b...b....
                        b...b....
                        b...b....
                        b...b....
                        b...b....)",
                                         "[15,20]",
                                         1},
                             // One hole less on the left: 14 tiles are filled.
                             CaptureCase{"SmallerCandidateOfFourteen",
                                         R"(
                        b-..B....
                        b...B....
                        b...B....
                        b...B....
                        b...B....)",
                                         T1,
                                         {{4, 4}, {4, 3}, {4, 2}},
                                         {0, 0},
                                         {8, 0},
                                         R"(
                        b-bbb....
                        bbbbb....
                        bbbbb....
                        bbbbb....
                        bbbbb....)",
                                         "[14,20]",
                                         1},
                             // Two candidates of nine: the one whose first tile registered first
                             // (the left one) is filled.
                             CaptureCase{"TieGoesToTheFirstFound",
                                         R"(
                        ...B...
                        ...B...
                        ...B...)",
                                         T1,
                                         {{3, 2}, {3, 1}, {3, 0}},
                                         {3, 0},
                                         {6, 0},
                                         R"(
                        bbbb...
                        bbbb...
                        bbbb...)",
                                         "[9,9]",
                                         1},
                             // The last empty area as the only candidate: six tiles are filled,
                             // seven are not.
                             CaptureCase{"OnlyCandidateOfSix",
                                         R"(
                        bbbbb
                        b...b
                        b...b
                        bBBBb)",
                                         T1,
                                         {{3, 0}, {2, 0}, {1, 0}},
                                         {4, 0},
                                         {0, 3},
                                         R"(
                        bbbbb
                        bbbbb
                        bbbbb
                        bbbbb)",
                                         "[6]",
                                         1},
                             CaptureCase{"OnlyCandidateOfSeven",
                                         R"(
                        bb.bb
                        b...b
                        b...b
                        bBBBb)",
                                         T1,
                                         {{3, 0}, {2, 0}, {1, 0}},
                                         {4, 0},
                                         {0, 3},
                                         R"(
                        bb.bb
                        b...b
                        b...b
                        bbbbb)",
                                         "[7]",
                                         1},
                             // A trail of one tile: what remains of the list after the newest entry
                             // are cells of earlier trails, no longer trail tiles, so nothing is a
                             // candidate; the tile still becomes ground.
                             CaptureCase{"SingleTileTrail",
                                         R"(
                        b....
                        b....
                        bB...)",
                                         T1,
                                         {{1, 0}, {0, 1}, {0, 2}},
                                         {0, 0},
                                         {4, 2},
                                         R"(
                        b....
                        b....
                        bb...)",
                                         "[]",
                                         1},
                             // The recent cells no longer hold the trail (the rival took one, the
                             // other is ground): no candidate.
                             CaptureCase{"RecentCellsNoLongerTrail",
                                         R"(
                        bbbbb
                        b...b
                        bBRbb)",
                                         T1,
                                         {{1, 0}, {2, 0}, {3, 0}},
                                         {0, 0},
                                         {2, 0},
                                         R"(
                        bbbbb
                        b...b
                        bbRbb)",
                                         "[]",
                                         1},
                             // Kept as trail: the region takes the trail state too.
                             CaptureCase{"DoNotReverse",
                                         R"(
                        bbbb
                        b..b
                        bBBb)",
                                         T1,
                                         {{2, 0}, {1, 0}},
                                         {3, 0},
                                         {0, 2},
                                         R"(
                        bbbb
                        bBBb
                        bBBb)",
                                         "[2]",
                                         0,
                                         true}),
                         [](const ::testing::TestParamInfo<CaptureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CaptureFlow, EachCheckSchedulesAnEndOfLevelCheckTwoFramesLater) {
    World w;
    w.Board(R"(
        bbb
        bBb
        bbb)");
    fc::CubeMovement& own = w.AddMover(T1, 0, 0);
    w.AddMover(T2, 5, 5);
    w.Settle();
    World::Painter(own).Last3PaintedBlocks = {{1, 1}};
    w.field->CheckForPainted(T1, false, true,
                             false);  // no empty tile left: the level ends
    EXPECT_FALSE(w.game->GameEnded);
    w.Run(1);
    EXPECT_FALSE(w.game->GameEnded);
    EXPECT_EQ(w.LogCount("<color=teal>QvTr CHECK </color>-"), 0);
    w.Run(1);
    EXPECT_TRUE(w.game->GameEnded);
    EXPECT_EQ(w.LogCount("<color=teal>QvTr CHECK </color>-"), 1);
    EXPECT_EQ(w.LogCount("Player win"), 1);
    const auto count = w.Events("level_count");
    ASSERT_EQ(count.size(), 1u);
    EXPECT_NE(count[0].find("\"player1\":9,\"player2\":0"), std::string::npos) << count[0];
}

TEST(CaptureFlow, WithoutARegisteredMoverTheTrailStillBecomesGround) {
    World w;
    w.Board(R"(
        ...
        bB.)");
    w.Settle();
    w.field->CheckForPainted(T1, false, false, false);
    EXPECT_EQ(w.Picture(), World::Normalised(R"(
        ...
        bb.)"));
}

}  // namespace
