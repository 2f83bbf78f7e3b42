// The autopilot's planner on hand-drawn boards: what a capture is expected to fill (the board's rule,
// checked against the rule's own worked cases), loops that close back onto its ground and fill, pockets
// swept up, the way home off its ground, pickups taken while they pay, a long trail kept away from the
// rival, and routes that never step where the cube may not go.
#include "movers/autopilot_planner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fc::AutopilotPlan;
using fc::AutopilotPlanner;
using fc::Cell;
using fc::PlanCell;
using fc::PlannerBoard;

// Rows top first, as in the level files: '.' empty, 'b' own, 'B' own trail, 'r' rival, 'R' rival trail,
// '-' no tile, '@' the cube on its own ground, '%' the cube on its own trail, '2' the rival on its ground,
// '1'..'6' an idle pickup on an empty tile showing that face, 'p' an idle six on own ground.
PlannerBoard Board(const std::vector<std::string>& rows, bool trailStuns = false) {
    PlannerBoard b;
    const auto h = static_cast<std::int32_t>(rows.size());
    const auto w = static_cast<std::int32_t>(rows[0].size());
    b.Reset(0, 0, w, h);
    b.trailStuns = trailStuns;
    for (std::int32_t r = 0; r < h; ++r) {
        for (std::int32_t x = 0; x < w; ++x) {
            const Cell c(x, h - 1 - r);
            const char ch = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
            PlanCell v = PlanCell::None;
            switch (ch) {
                case '.':
                    v = PlanCell::Empty;
                    break;
                case 'b':
                    v = PlanCell::Own;
                    break;
                case '@':
                    v = PlanCell::Own;
                    b.me = c;
                    break;
                case '%':
                    v = PlanCell::OwnTrail;
                    b.me = c;
                    break;
                case 'B':
                    v = PlanCell::OwnTrail;
                    break;
                case 'r':
                    v = PlanCell::Rival;
                    break;
                case '2':
                    v = PlanCell::Rival;
                    b.rival = c;
                    break;
                case 'R':
                    v = PlanCell::RivalTrail;
                    break;
                case 'p':
                    v = PlanCell::Own;
                    b.pickup[static_cast<std::size_t>(b.Index(c))] = 6;
                    break;
                case '-':
                    break;
                default:
                    if (ch >= '1' && ch <= '6') {
                        v = PlanCell::Empty;
                        b.pickup[static_cast<std::size_t>(b.Index(c))] = static_cast<std::int8_t>(ch - '0');
                    } else {
                        ADD_FAILURE() << "bad board character " << ch;
                    }
            }
            b.Set(c, v);
        }
    }
    return b;
}

bool Adjacent(Cell a, Cell b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y) == 1;
}

// Every step is a side step onto an empty tile or own ground, no cell is entered twice, and the route ends
// on own ground.
void ExpectSoundRoute(const PlannerBoard& b, const AutopilotPlan& p) {
    ASSERT_FALSE(p.route.empty());
    Cell at = b.me;
    for (std::size_t i = 0; i < p.route.size(); ++i) {
        const Cell c = p.route[i];
        EXPECT_TRUE(Adjacent(at, c)) << "step " << i << " from (" << at.x << ", " << at.y << ") to (" << c.x
                                     << ", " << c.y << ")";
        const PlanCell s = b.At(c);
        EXPECT_TRUE(s == PlanCell::Empty || s == PlanCell::Own) << "step " << i << " onto a forbidden cell";
        EXPECT_FALSE(b.occupied[static_cast<std::size_t>(b.Index(c))]) << "step " << i << " onto a mover";
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(p.route[j], c) << "cell entered twice at step " << i;
        at = c;
    }
    EXPECT_EQ(b.At(p.route.back()), PlanCell::Own);
}

TEST(AutopilotPlanner, TheFillEstimateFollowsTheCaptureRule) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<Cell> trail;
        int fill;
    };
    const std::vector<Case> cases = {
        // The rule's worked case: side 1 owns the column x = 0; the trail cuts off a two-tile pocket.
        {"two candidates, the pocket of two is filled",
         {"b.........", "b.........", "b.........", "b.........", "b.........", "b.........", "b.........",
          "b.........", "b.........", "b........."},
         {{1, 3}, {2, 3}, {2, 2}, {2, 1}, {2, 0}, {1, 0}},
         2},
        {"a single tile trail has no candidate", {"b..", "b..", "b.."}, {{1, 1}}, 0},
        {"the only candidate is filled at six tiles",
         {"bbbbb", "b...b", "b...b", "b..bb", "bbbbb"},
         {{3, 2}, {3, 3}},
         6},
        {"the only candidate is not filled at seven tiles",
         {"bbbbb", "b...b", "b...b", "b...b", "bbbbb"},
         {{3, 2}, {3, 3}},
         0},
        {"the smaller of two is not filled at fifteen tiles",
         {".................", ".................", "b...............b", "bbbbbbbbbbbbbbbbb"},
         {{1, 2},
          {2, 2},
          {3, 2},
          {4, 2},
          {5, 2},
          {6, 2},
          {7, 2},
          {8, 2},
          {9, 2},
          {10, 2},
          {11, 2},
          {12, 2},
          {13, 2},
          {14, 2},
          {15, 2},
          {16, 2}},
         0},
        {"the smaller of two is filled at fourteen tiles",
         {".................", ".................", "b..............bb", "bbbbbbbbbbbbbbbbb"},
         {{1, 2},
          {2, 2},
          {3, 2},
          {4, 2},
          {5, 2},
          {6, 2},
          {7, 2},
          {8, 2},
          {9, 2},
          {10, 2},
          {11, 2},
          {12, 2},
          {13, 2},
          {14, 2},
          {15, 2},
          {16, 2}},
         14},
        {"a tile under a pickup in the filled region counts for nothing",
         {"bbbb", "b3.b", "b..b", "bbbb"},
         {{2, 1}, {2, 2}},
         1},
    };
    for (const Case& c : cases) {
        AutopilotPlanner planner;
        const PlannerBoard b = Board(c.rows);
        EXPECT_EQ(planner.EstimateFill(b, c.trail), c.fill) << c.what;
    }
}

TEST(AutopilotPlanner, OnAnOpenBoardItLoopsOutAndBackOntoItsGroundAndExpectsAFill) {
    const PlannerBoard b = Board({"..........", "..........", "..........", "..........", "..........",
                                  "..........", "..........", "..........", "bb........", "@b........"});
    AutopilotPlanner planner;
    const AutopilotPlan p = planner.Plan(b, 1);
    EXPECT_EQ(p.kind, AutopilotPlan::Kind::Loop);
    ExpectSoundRoute(b, p);
    EXPECT_GT(p.fill, 0);
    EXPECT_GE(p.trail, 3);
    // It wins more than one tile per step.
    EXPECT_GT(p.worth, 1.0);
}

TEST(AutopilotPlanner, APocketLeftInsideItsGroundIsSweptUp) {
    const PlannerBoard b =
        Board({"rrrrrrr", "r2rrrrr", "rrrrrrr", "bbbbbbb", "bbbbb.b", "bbbbbbb", "@bbbbbb"});
    AutopilotPlanner planner;
    const AutopilotPlan p = planner.Plan(b, 1);
    ExpectSoundRoute(b, p);
    bool visits = false;
    for (const Cell& c : p.route) visits = visits || c == Cell(5, 2);
    EXPECT_TRUE(visits) << fc::PlanKindName(p.kind);
    EXPECT_EQ(p.trail, 1);
}

TEST(AutopilotPlanner, FarFromAnyEmptyTileItWalksOverItsGroundTowardsTheNearestOne) {
    std::vector<std::string> rows(20, std::string(20, 'b'));
    rows[19][0] = '@';
    rows[0][19] = '.';
    rows[0][18] = '.';
    const PlannerBoard b = Board(rows);
    AutopilotPlanner planner;
    const AutopilotPlan p = planner.Plan(b, 1);
    EXPECT_EQ(p.kind, AutopilotPlan::Kind::Travel);
    ExpectSoundRoute(b, p);
    EXPECT_EQ(p.trail, 0);
    const Cell end = p.route.back();
    EXPECT_TRUE(Adjacent(end, Cell(18, 19)) || Adjacent(end, Cell(19, 19)));
}

TEST(AutopilotPlanner, OffItsGroundItGoesHomeWithoutCrossingItsTrail) {
    // The cube stands at the head of its trail; the short way home runs over the trail, the long way round.
    const PlannerBoard b = Board({"......", ".BBB%.", ".B....", ".B....", "bb....", "bb...."});
    AutopilotPlanner planner;
    const AutopilotPlan p = planner.Plan(b, 1);
    EXPECT_EQ(p.kind, AutopilotPlan::Kind::Home);
    ExpectSoundRoute(b, p);
    for (const Cell& c : p.route) EXPECT_NE(b.At(c), PlanCell::OwnTrail);
}

TEST(AutopilotPlanner, AnIdlePickupIsTakenWhileItPaysAndLeftOnceTheWinIsCertain) {
    // A six on its own ground, rival ground for its runners, and nothing else to play for.
    AutopilotPlanner planner;
    const PlannerBoard open = Board({"rrrr", "r2rr", "rrrr", "rrrr", "bbbb", "@bbp"});
    const AutopilotPlan p = planner.Plan(open, 1);
    EXPECT_EQ(p.kind, AutopilotPlan::Kind::Pickup);
    ExpectSoundRoute(open, p);
    EXPECT_EQ(p.route.back(), Cell(3, 0));

    // The same pickup with its side holding more than half of the board: not worth the walk.
    const PlannerBoard won = Board({"rrrr", "r2rr", "bbbb", "bbbb", "bbbb", "@bbp"});
    const AutopilotPlan q = planner.Plan(won, 1);
    EXPECT_NE(q.kind, AutopilotPlan::Kind::Pickup);
    for (const Cell& c : q.route) EXPECT_NE(c, Cell(3, 0));
}

TEST(AutopilotPlanner, WhereTrailsStunItKeepsALongTrailAwayFromTheRival) {
    std::vector<std::string> rows = {"..........", "..........", "..........", "..........", "..........",
                                     "..........", "..........", "..........", "bb........", "@b........"};
    AutopilotPlanner planner;
    std::size_t farTrail = 0, nearTrail = 0;
    {
        std::vector<std::string> far = rows;
        far[0][9] = '2';
        const PlannerBoard b = Board(far, true);
        farTrail = static_cast<std::size_t>(planner.Plan(b, 1).trail);
    }
    {
        std::vector<std::string> near = rows;
        near[6][3] = '2';
        const PlannerBoard b = Board(near, true);
        const AutopilotPlan p = planner.Plan(b, 1);
        ExpectSoundRoute(b, p);
        nearTrail = static_cast<std::size_t>(p.trail);
    }
    EXPECT_LT(nearTrail, farTrail);
}

TEST(AutopilotPlanner, RoutesNeverStepOntoTrailsRivalGroundHolesOrAMover) {
    // Pseudo-random boards: every plan, whatever it is, keeps to what the cube may enter.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const char kinds[] = {'.', '.', '.', '.', 'b', 'b', 'r', 'R', 'B', '-'};
    int planned = 0;
    for (int round = 0; round < 60; ++round) {
        std::vector<std::string> rows(12, std::string(12, '.'));
        for (auto& row : rows)
            for (char& ch : row) ch = kinds[next() % sizeof kinds];
        rows[6][6] = '@';
        PlannerBoard b = Board(rows);
        for (int k = 0; k < 5; ++k) b.occupied[next() % b.occupied.size()] = 1;
        b.occupied[static_cast<std::size_t>(b.Index(b.me))] = 0;
        AutopilotPlanner planner;
        const AutopilotPlan p = planner.Plan(b, next());
        if (p.route.empty()) continue;
        ++planned;
        Cell at = b.me;
        for (const Cell& c : p.route) {
            EXPECT_TRUE(Adjacent(at, c));
            const PlanCell s = b.At(c);
            EXPECT_TRUE(s == PlanCell::Empty || s == PlanCell::Own) << "round " << round;
            EXPECT_FALSE(b.occupied[static_cast<std::size_t>(b.Index(c))]) << "round " << round;
            at = c;
        }
    }
    EXPECT_GT(planned, 40);
}

TEST(AutopilotPlanner, TheSameBoardAndTieBreakGiveTheSameRoute) {
    const PlannerBoard b = Board(
        {"........", "........", "........", "...2....", "........", "........", "bb......", "@b......"});
    AutopilotPlanner one, two;
    EXPECT_EQ(one.Plan(b, 77).route, two.Plan(b, 77).route);
}

}  // namespace
