// The board queries: the filters (what each selects, in registration order,
// with pickups and destroyed tiles), and the reachable-area search (walled in
// by rival ground, rival trails passable, the start cell, standing off the
// board, the far-left rule, the diagnostic rays), and the answers read from the board's mirror against the
// map queries.
#include <gtest/gtest.h>

#include "bonuses/bonus_pick.h"
#include "fixture.h"

namespace {

using fc::BlockState;
using fc::Cell;
using fixture::World;

constexpr BlockState E = BlockState::Empty, P1 = BlockState::Player1, P2 = BlockState::Player2,
                     T1 = BlockState::Player1Painting, T2 = BlockState::Player2Painting;

std::vector<Cell> Cells(const fc::Field::BlockMap& m) {
    std::vector<Cell> out;
    for (const auto& e : m) out.push_back(e.key);
    return out;
}

// Blue 51 (columns 0 to 4 and (5, 0)), empty 19, red 30 (columns 7 to 9).
std::string Board10() {
    std::string picture;
    for (int y = 9; y >= 0; --y) {
        for (int x = 0; x < 10; ++x) picture += x < 5 || (x == 5 && y == 0) ? 'b' : x < 7 ? '.' : 'r';
        picture += '\n';
    }
    return picture;
}

// Registration order x, then y: (0,0) (0,1) (1,0) (1,1) (2,0) (2,1) (3,0)
// (3,1).
constexpr const char* kMix = R"(
    .rBR
    b.r.)";

struct FilterCase {
    const char* name;
    fc::Field::BlockMap (*query)(const fc::Field&);
    std::vector<Cell> cells;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class Filters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filters, SelectInRegistrationOrder) {
    World w;
    w.Board(kMix);
    w.Settle();
    const auto result = GetParam().query(*w.field);
    EXPECT_EQ(Cells(result), GetParam().cells);
    for (const auto& e : result) {
        EXPECT_EQ(e.value.Get(), w.field->ReturnBlock(e.key));
        EXPECT_TRUE(result.Contains(e.key));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Board, Filters,
    ::testing::Values(
        FilterCase{
            "Empty", [](const fc::Field& f) { return f.ReturnEmptyCells(); }, {{0, 1}, {1, 0}, {3, 0}}},
        FilterCase{"EmptyWithoutBonus",
                   [](const fc::Field& f) { return f.ReturnEmptyCellsWithoutBonus(); },
                   {{0, 1}, {1, 0}, {3, 0}}},
        FilterCase{"SpecificPlayer2",
                   [](const fc::Field& f) { return f.ReturnSpecificBlocks(P2); },
                   {{1, 1}, {2, 0}}},
        FilterCase{"SpecificTrail1", [](const fc::Field& f) { return f.ReturnSpecificBlocks(T1); }, {{2, 1}}},
        FilterCase{"AllowedForTheBotsTrail",
                   [](const fc::Field& f) { return f.ReturnAllowedCells(T2); },
                   {{0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0}}},
        FilterCase{"AllowedForPlayer1",
                   [](const fc::Field& f) { return f.ReturnAllowedCells(P1); },
                   {{0, 1}, {1, 0}, {2, 1}, {3, 0}}},
        FilterCase{"AllowedForEmpty",
                   [](const fc::Field& f) { return f.ReturnAllowedCells(E); },
                   {{0, 1}, {1, 0}, {3, 0}}},
        FilterCase{"BlockedForATrail",
                   [](const fc::Field& f) { return f.ReturnBlockedCells(T1); },
                   {{0, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 1}}},
        FilterCase{"BlockedForEmptyIsEverything",
                   [](const fc::Field& f) { return f.ReturnBlockedCells(E); },
                   {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}},
        FilterCase{"InverseBlockedIsEverything",
                   [](const fc::Field& f) { return f.ReturnInverseBlockedCells(T2); },
                   {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(Queries, APickupHidesItsEmptyTileUntilItIsDestroyed) {
    World w;
    w.Board(kMix);
    w.Settle();
    engine::GameObject& pickup = w.engine.CreateObject("Pickup");
    w.At(1, 0)->ContainBonus = &pickup.AddComponent<fc::BonusPick>();
    EXPECT_EQ(Cells(w.field->ReturnEmptyCellsWithoutBonus()), (std::vector<Cell>{{0, 1}, {3, 0}}));
    EXPECT_EQ(w.field->ReturnEmptyCells().Count(), 3u);
    engine::Destroy(pickup);
    w.Run(1);
    EXPECT_EQ(Cells(w.field->ReturnEmptyCellsWithoutBonus()), (std::vector<Cell>{{0, 1}, {1, 0}, {3, 0}}));
}

TEST(Queries, EachFilterReturnsAFreshMapAndNoneFailsOnAnEmptyBoard) {
    World w;
    w.Settle();
    EXPECT_TRUE(w.field->ReturnEmptyCells().Empty());
    EXPECT_TRUE(w.field->ReturnInverseBlockedCells(E).Empty());
    fc::CubeMovement& mover = w.AddMover(T1, 0, 0);
    w.Run(1);
    EXPECT_TRUE(w.field->ReturnEmptyCellsAroundPlayer(mover).Empty());
    EXPECT_TRUE(w.field->deadEnd);
}

struct AreaCase {
    const char* name;
    const char* board;
    BlockState trail;
    Cell start;
    std::vector<Cell> area;  // in the order reached
    bool deadEnd;
};

void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << c.name;
}

class Area : public ::testing::TestWithParam<AreaCase> {};

TEST_P(Area, ReachesWhatTheMoverCanWalkTo) {
    const AreaCase& c = GetParam();
    World w;
    w.Board(c.board);
    fc::CubeMovement& mover =
        w.AddMover(c.trail, static_cast<float>(c.start.x), static_cast<float>(c.start.y));
    w.Settle();
    const fc::Field::BlockMap& area = w.field->ReturnEmptyCellsAroundPlayer(mover);
    EXPECT_EQ(&area, &w.field->emptyNearbyCells);
    EXPECT_EQ(Cells(area), c.area);
    EXPECT_EQ(w.field->deadEnd, c.deadEnd);
    EXPECT_FALSE(w.field->hasFreeNearby);
}

INSTANTIATE_TEST_SUITE_P(
    Board, Area,
    ::testing::Values(
        AreaCase{"WalledInByRivalGround", "rr\nbr", T1, {0, 0}, {{0, 0}}, true},
        AreaCase{"AnEmptyTileBehindRivalGroundIsOutOfReach", "r.\nbr", T1, {0, 0}, {{0, 0}}, true},
        AreaCase{"AnEmptyNeighbourIsReached", ".r\nbr", T1, {0, 0}, {{0, 0}, {0, 1}}, false},
        AreaCase{"RivalTrailDoesNotBlock", "bRR.", T1, {0, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false},
        AreaCase{"OwnTilesAndTrailBelongToTheArea", "bBbr", T1, {0, 0}, {{0, 0}, {1, 0}, {2, 0}}, true},
        AreaCase{"TheStartCellBelongsEvenWhenItIsTheRivals", "bb\nb.", T2, {0, 0}, {{0, 0}, {1, 0}}, false},
        AreaCase{"TheBotIsBlockedByBlue", "r.b.", T2, {0, 0}, {{0, 0}, {1, 0}}, false},
        AreaCase{"OffTheBoardNextToTiles", "..\nbb", T1, {-1, 0}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false},
        AreaCase{"OffTheBoardAlone", "bb", T1, {5, 5}, {}, true},
        // Up first, then down, then left, then right; each branch finished
        // before the next.
        AreaCase{"DepthFirstOrder",
                 R"(
                    ...
                    ...
                    ...)",
                 T1,
                 {1, 1},
                 {{1, 1}, {1, 2}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}},
                 false}),
    [](const ::testing::TestParamInfo<AreaCase>& info) { return std::string(info.param.name); });

TEST(Queries, FarLeftCellsNeverCountAsADeadEnd) {
    World w;
    w.Board("rbr", -12, 0);  // cells (-12, 0) (-11, 0) (-10, 0)
    fc::CubeMovement& mover = w.AddMover(T1, -11, 0);
    w.Settle();
    EXPECT_EQ(Cells(w.field->ReturnEmptyCellsAroundPlayer(mover)), (std::vector<Cell>{{-11, 0}}));
    EXPECT_FALSE(w.field->deadEnd);  // x = -11 is below -10

    World near;
    near.Board("rbr", -11, 0);
    fc::CubeMovement& other = near.AddMover(T1, -10, 0);
    near.Settle();
    near.field->ReturnEmptyCellsAroundPlayer(other);
    EXPECT_TRUE(near.field->deadEnd);
}

TEST(Queries, TheSearchDrawsOneRayPerStepForTrailStates) {
    World w;
    w.Board("b..");
    fc::CubeMovement& mover = w.AddMover(T1, 0, 0);
    w.Settle();
    const auto before = w.engine.DebugRayCount();
    w.field->ReturnEmptyCellsAroundPlayer(mover);
    // Three steps in the first pass, the start again in the pass that finds
    // nothing new.
    EXPECT_EQ(w.engine.DebugRayCount() - before, 4u);
    // A search for a state outside 1..4 draws nothing, and empty tiles are what
    // blocks it.
    World::Painter(mover).PaintTo = BlockState::Empty;
    const auto again = w.engine.DebugRayCount();
    EXPECT_EQ(Cells(w.field->ReturnEmptyCellsAroundPlayer(mover)), (std::vector<Cell>{{0, 0}}));
    EXPECT_EQ(w.engine.DebugRayCount(), again);
}

TEST(Queries, TheAreaFollowsTheBoardBetweenCalls) {
    World w;
    w.Board(R"(
        .r
        br)");
    fc::CubeMovement& mover = w.AddMover(T1, 0, 0);
    w.Settle();
    w.field->ReturnEmptyCellsAroundPlayer(mover);
    EXPECT_EQ(w.field->emptyNearbyCells.Count(), 2u);
    w.Set(0, 1, P2);  // walled in now
    EXPECT_EQ(Cells(w.field->ReturnEmptyCellsAroundPlayer(mover)), (std::vector<Cell>{{0, 0}}));
    EXPECT_TRUE(w.field->deadEnd);
    // A tile registered later is part of the next search.
    w.AddTile(-1, 0);
    w.Run(2);
    EXPECT_EQ(Cells(w.field->ReturnEmptyCellsAroundPlayer(mover)), (std::vector<Cell>{{0, 0}, {-1, 0}}));
    EXPECT_FALSE(w.field->deadEnd);
}

TEST(Queries, ADestroyedTileCountsAsNoTile) {
    World w;
    w.Board("b..");
    fc::CubeMovement& mover = w.AddMover(T1, 0, 0);
    w.Settle();
    engine::Destroy(w.At(1, 0)->gameObject());
    w.Run(1);
    EXPECT_EQ(w.field->ReturnBlock({1, 0}), nullptr);
    EXPECT_EQ(Cells(w.field->ReturnEmptyCells()), (std::vector<Cell>{{2, 0}}));
    EXPECT_EQ(Cells(w.field->ReturnEmptyCellsAroundPlayer(mover)), (std::vector<Cell>{{0, 0}}));
    EXPECT_TRUE(w.field->deadEnd);
}

// The board answers from a mirror of its tiles that the tiles keep current; these follow it through the
// changes that it must notice between two searches.
TEST(QueriesMirror, FollowsStateChangesReplacementsDestructionAndPickups) {
    World w;
    w.Board("b...");
    fc::CubeMovement& mover = w.AddMover(T1, 0, 0);
    w.AddMover(T2, 3, 0);
    w.Settle();
    EXPECT_EQ(w.field->ReturnEmptyCellsAroundPlayer(mover).Count(), 4u);
    // A state change through the tile's setter.
    w.Set(2, 0, P2);
    EXPECT_EQ(Cells(w.field->ReturnEmptyCellsAroundPlayer(mover)), (std::vector<Cell>{{0, 0}, {1, 0}}));
    // A tile replaced in the registry: the new tile counts, the old one no longer reports.
    fc::BlockT& old = *w.At(2, 0);
    w.AddTile(2, 0, E);
    w.Run(2);
    EXPECT_EQ(w.field->ReturnEmptyCellsAroundPlayer(mover).Count(), 4u);
    old.CurrentState(P2);
    EXPECT_EQ(w.field->ReturnEmptyCellsAroundPlayer(mover).Count(), 4u);
    // A destroyed tile stops the search.
    engine::Destroy(w.At(1, 0)->gameObject());
    w.Run(1);
    EXPECT_EQ(Cells(w.field->ReturnEmptyCellsAroundPlayer(mover)), (std::vector<Cell>{{0, 0}}));
    EXPECT_TRUE(w.field->deadEnd);
}

TEST(QueriesMirror, APickupBoundAfterTheFirstCheckKeepsItsSideInTheGame) {
    World w;
    w.Board(Board10());
    engine::GameObject& first = w.engine.CreateObject("Pickup");
    first.AddComponent<fc::BonusPick>();  // present at start-up: pickups take part
    fc::CubeMovement& player = w.AddMover(T1, 0, 0);
    w.AddMover(T2, 9, 9);
    w.Settle();
    ASSERT_TRUE(w.field->BonusFight);
    w.field->CheckForPainted(T1, false, false, true);  // the bot holds 30 + 19 < 50: conceded for
    EXPECT_EQ(w.Events("concede").size(), 1u);
    // Now a pickup appears on an empty tile in the bot's reach: no more concession for the bot.
    engine::GameObject& second = w.engine.CreateObject("Pickup");
    w.At(5, 5)->ContainBonus = &second.AddComponent<fc::BonusPick>();
    World::Painter(player).Last3PaintedBlocks.clear();
    w.field->CheckForPainted(T1, false, false, true);
    EXPECT_EQ(w.Events("concede").size(), 1u);
    // Once that pickup is gone the bot is conceded for again.
    engine::Destroy(second);
    w.Run(1);
    w.field->CheckForPainted(T1, false, false, true);
    EXPECT_EQ(w.Events("concede").size(), 2u);
}

}  // namespace

namespace {

// What the mirror-based answers say, written out as the map queries would: the empty cells by counting and
// picking, the cells of each state by asking cell by cell, the allowed cells by the index's flags.
void ExpectMirrorAnswersMatchTheMaps(fc::Field& field, const std::string& when) {
    const std::vector<Cell> empties = Cells(field.ReturnEmptyCells());
    ASSERT_EQ(field.CountEmptyCells(), empties.size()) << when;
    for (std::size_t i = 0; i < empties.size(); ++i) EXPECT_EQ(field.EmptyCellAt(i), empties[i]) << when;
    for (const BlockState s : {E, P1, P2, T1, T2}) {
        const fc::Field::BlockMap specific = field.ReturnSpecificBlocks(s);
        for (int x = -1; x <= 4; ++x)
            for (int y = -1; y <= 2; ++y)
                EXPECT_EQ(field.HasBlockIn({x, y}, s), specific.Contains({x, y}))
                    << when << " " << x << "," << y;
        std::vector<std::uint8_t> allowed;
        const fc::CellIndex& index = field.AllowedPositions(s, allowed);
        const fc::Field::BlockMap expected = field.ReturnAllowedCells(s);
        std::size_t set = 0;
        for (const std::uint8_t a : allowed) set += a;
        EXPECT_EQ(set, expected.Count()) << when;
        for (const auto& e : expected) {
            const std::int64_t g = index.Position(e.key);
            ASSERT_GE(g, 0) << when;
            EXPECT_EQ(allowed[static_cast<std::size_t>(g)], 1) << when;
        }
    }
}

}  // namespace

TEST(QueriesMirror, CountsPicksAndFlagsAgreeWithTheMapQueries) {
    World w;
    w.Board(kMix);
    fc::CubeMovement& mover = w.AddMover(T1, 0, 0);
    w.Settle();
    ExpectMirrorAnswersMatchTheMaps(*w.field, "at start");
    w.Set(1, 1, P1);
    w.Set(3, 0, T2);
    ExpectMirrorAnswersMatchTheMaps(*w.field, "after state changes");
    engine::Destroy(w.At(0, 1)->gameObject());
    w.Run(1);
    ExpectMirrorAnswersMatchTheMaps(*w.field, "after a tile was destroyed");
    w.AddTile(0, 1, E);
    w.AddTile(4, 2, E);  // a new cell outside the old box
    w.Run(2);
    ExpectMirrorAnswersMatchTheMaps(*w.field, "after a replacement and a new cell");
    w.field->ReturnEmptyCellsAroundPlayer(mover);
    ExpectMirrorAnswersMatchTheMaps(*w.field, "after a search marked the mirror");
}
