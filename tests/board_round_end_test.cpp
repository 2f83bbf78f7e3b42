// The end of a level: the count (ties go to the bot, pickups and trails count
// for nobody), the concession of a walled-in side with its exact timing, the
// half-board rule of levels with pickups, the end-of-level check that every
// capture schedules, and the wiping of a trail.
#include <gtest/gtest.h>

#include "bonuses/bonus_pick.h"
#include "fixture.h"

namespace {

using fc::BlockState;
using fc::Cell;
using fixture::World;

constexpr BlockState P1 = BlockState::Player1, P2 = BlockState::Player2, T1 = BlockState::Player1Painting,
                     T2 = BlockState::Player2Painting;

// A 10 x 10 picture filled column by column (x, then y, the registration order)
// with the given letters.
std::string Board100(const std::vector<std::pair<char, int>>& runs) {
    std::string cells;
    for (const auto& [letter, n] : runs) cells.append(static_cast<std::size_t>(n), letter);
    cells.resize(100, '.');
    std::string picture;
    for (int y = 9; y >= 0; --y) {
        for (int x = 0; x < 10; ++x) picture += cells[static_cast<std::size_t>(x * 10 + y)];
        picture += '\n';
    }
    return picture;
}

fc::BonusPick& PutPickup(World& w, Cell c) {
    engine::GameObject& o = w.engine.CreateObject("Pickup");
    o.transform().SetPosition({static_cast<float>(c.x), 0, static_cast<float>(c.y)});
    auto& pick = o.AddComponent<fc::BonusPick>();
    if (fc::BlockT* tile = w.At(c.x, c.y)) tile->ContainBonus = &pick;
    return pick;
}

struct CountCase {
    const char* name;
    std::vector<std::pair<char, int>> runs;
    std::vector<Cell> pickups;
    int player1, player2;
    bool win;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

class Count : public ::testing::TestWithParam<CountCase> {};

TEST_P(Count, DeclaresTheSideWithMoreSolidTiles) {
    const CountCase& c = GetParam();
    World w;
    w.Board(Board100(c.runs));
    w.Settle();
    for (const Cell& p : c.pickups) PutPickup(w, p);
    const auto counts = w.field->CountPlayerBlocks();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0], std::make_pair(P1, c.player1));
    EXPECT_EQ(counts[1], std::make_pair(P2, c.player2));
    w.field->CountWinner();
    EXPECT_EQ(w.LogCount("<color=teal>QvTr CHECK </color>-"), 1);
    EXPECT_TRUE(w.game->GameEnded);
    EXPECT_EQ(w.LogCount(c.win ? "Player win" : "Bot win"), 1);
    const auto line = w.Events("level_count");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_NE(line[0].find("\"player1\":" + std::to_string(c.player1) +
                           ",\"player2\":" + std::to_string(c.player2)),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Board, Count,
    ::testing::Values(
        CountCase{"TieGoesToTheBot", {{'b', 50}, {'r', 50}}, {}, 50, 50, false},
        CountCase{"OneMoreWins", {{'b', 51}, {'r', 49}}, {}, 51, 49, true},
        CountCase{"OneLessLoses", {{'b', 49}, {'r', 51}}, {}, 49, 51, false},
        // Pickups on two of side 1's tiles: those count for nobody, 49 : 49.
        CountCase{
            "OwnedTilesWithPickupsCountForNobody", {{'b', 51}, {'r', 49}}, {{0, 0}, {0, 1}}, 49, 49, false},
        CountCase{"TrailsCountForNobody", {{'b', 40}, {'B', 20}, {'r', 39}, {'R', 1}}, {}, 40, 39, true}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// The bot stands on its own tile, walled in by blue; a trail of its own lies
// elsewhere on the board.
constexpr const char* kBotWalledIn = R"(
    .....R
    ......
    bbb...
    brb...
    bbbB..
    b.....)";

TEST(Concession, AWalledInBotConcedesOneSecondLaterAndTheLevelIsCountedThreeFramesAfter) {
    World w;
    w.Board(kBotWalledIn);
    fc::CubeMovement& player = w.AddMover(T1, 0, 0);
    w.AddMover(T2, 1, 2);
    w.Settle();
    World::Painter(player).Last3PaintedBlocks = {{3, 1}};
    const int empties = static_cast<int>(w.field->ReturnEmptyCells().Count());
    const int points = w.Points(T1);
    w.trace.lines.clear();

    w.field->CheckForPainted(T1, false, true, true);
    const auto concede = w.Events("concede");
    ASSERT_EQ(concede.size(),
              1u);  // only the bot, which is walled in; the player is not
    EXPECT_NE(concede[0].find("\"state\":2"), std::string::npos);

    w.Run(59);
    EXPECT_EQ(static_cast<int>(w.field->ReturnEmptyCells().Count()), empties);
    EXPECT_EQ(w.LogCount("<color=teal>QvTr CHECK </color>-"),
              0);  // the first check found empty tiles
    w.Run(1);      // one second after the check: every empty tile goes to side 1
    EXPECT_TRUE(w.field->ReturnEmptyCells().Empty());
    EXPECT_EQ(w.Points(T1) - points,
              1 + empties);  // the closed trail and one point per filled tile
    EXPECT_EQ(w.StateAt(5, 5), T2);
    w.Run(1);  // one frame later the bot's trail is closed, silently
    EXPECT_EQ(w.StateAt(5, 5), P2);
    EXPECT_EQ(w.Events("sound").size(),
              1u);  // only the player's closure made a sound
    w.Run(1);
    EXPECT_FALSE(w.game->GameEnded);
    w.Run(1);  // two frames after the silent closure the board is counted
    EXPECT_TRUE(w.game->GameEnded);
    EXPECT_EQ(w.LogCount("<color=teal>QvTr CHECK </color>-"), 1);
    EXPECT_EQ(w.LogCount("Player win"), 1);
    EXPECT_EQ(w.Events("concede").size(),
              1u);  // the silent closure starts no further concession
}

TEST(Concession, WithoutCheckAfterSecondNothingIsConcededButTheLevelIsStillChecked) {
    World w;
    w.Board(R"(
        bbbr
        brbr
        bbbB)");
    fc::CubeMovement& player = w.AddMover(T1, 0, 0);
    w.AddMover(T2, 1, 1);
    w.Settle();
    World::Painter(player).Last3PaintedBlocks = {{3, 0}};
    w.field->CheckForPainted(T1, false, false, false);
    EXPECT_TRUE(w.Events("concede").empty());
    w.Run(2);
    EXPECT_TRUE(w.game->GameEnded);
    EXPECT_EQ(w.LogCount("Player win"), 1);  // 9 blue to 3 red
}

// Levels with pickups: a side that can no longer hold half of the board is
// conceded for at once, unless a pickup lies in its reach; one that can hold
// half is conceded for only when walled in.
struct HalfCase {
    const char* name;
    std::vector<std::pair<char, int>> runs;  // column by column
    Cell pickup;
    std::vector<int> conceded;  // owned states conceded for, in order
};

void PrintTo(const HalfCase& c, std::ostream* os) {
    *os << c.name;
}

class HalfBoard : public ::testing::TestWithParam<HalfCase> {};

TEST_P(HalfBoard, ConcedesForASideThatCannotHoldHalf) {
    const HalfCase& c = GetParam();
    World w;
    w.Board(Board100(c.runs));
    PutPickup(w, c.pickup);  // present during start-up, so the level fights for pickups
    w.AddMover(T1, 0, 0);
    w.AddMover(T2, 9, 9);
    w.Settle();
    ASSERT_TRUE(w.field->BonusFight);
    PutPickup(w,
              c.pickup);  // now that the tiles are registered, bind it to its tile
    w.trace.lines.clear();
    w.field->CheckForPainted(T1, false, true, true);
    std::vector<int> conceded;
    for (const auto& line : w.Events("concede"))
        conceded.push_back(line.find("\"state\":2") != std::string::npos ? 2 : 1);
    EXPECT_EQ(conceded, c.conceded);
}

INSTANTIATE_TEST_SUITE_P(Board, HalfBoard,
                         ::testing::Values(
                             // Blue 51, empty 19, red 30: the bot could hold at most 49 of 100. The
                             // pickup on a blue tile is in the player's reach only.
                             HalfCase{"BotBelowHalf", {{'b', 51}, {'.', 19}, {'r', 30}}, {2, 2}, {2}},
                             // The same board with the pickup on an empty tile: both sides reach it,
                             // nobody is conceded for.
                             HalfCase{"PickupInReach", {{'b', 51}, {'.', 19}, {'r', 30}}, {5, 5}, {}},
                             // Exactly half (50 of 100) is enough as long as the bot is not walled
                             // in.
                             HalfCase{"BotAtHalf", {{'b', 50}, {'.', 20}, {'r', 30}}, {2, 2}, {}},
                             // The player below half, the bot's pickup on its own ground: the player
                             // concedes.
                             HalfCase{"PlayerBelowHalf", {{'b', 30}, {'.', 19}, {'r', 51}}, {9, 9}, {1}}),
                         [](const ::testing::TestParamInfo<HalfCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RoundEnd, TheLastEmptyTileWithAPickupEndsTheLevelAndCountsForNobody) {
    World w;
    w.Board(Board100({{'b', 50}, {'.', 1}, {'r', 49}}));
    fc::CubeMovement& player = w.AddMover(T1, 0, 0);
    w.AddMover(T2, 9, 9);
    w.Settle();
    PutPickup(w, {5, 0});  // the one empty tile
    World::Painter(player).Last3PaintedBlocks.clear();
    w.field->CheckForPainted(T1, false, true, false);
    w.Run(2);
    EXPECT_TRUE(w.game->GameEnded);
    EXPECT_EQ(w.LogCount("Player win"), 1);
    EXPECT_NE(w.Events("level_count")[0].find("\"player1\":50,\"player2\":49"), std::string::npos);
}

TEST(RoundEnd, ALeftoverTrailDoesNotKeepTheLevelRunning) {
    World w;
    w.Board(Board100({{'b', 49}, {'R', 2}, {'r', 49}}));
    fc::CubeMovement& player = w.AddMover(T1, 0, 0);
    w.AddMover(T2, 9, 9);
    w.Settle();
    World::Painter(player).Last3PaintedBlocks.clear();
    w.field->CheckForPainted(T1, false, true, false);
    w.field->CheckForPainted(T1, false, true,
                             false);  // a second check in the same frame: a second count
    w.Run(2);
    EXPECT_EQ(w.LogCount("<color=teal>QvTr CHECK </color>-"), 2);
    EXPECT_EQ(w.LogCount("Bot win"),
              1);  // 49 : 49, the trail counts for nobody; only the first count acts
    EXPECT_EQ(w.LogCount("Player win"), 0);
}

TEST(RoundEnd, EmptyCellsWipesATrailWithoutTouchingPoints) {
    World w;
    w.Board(R"(
        BBr
        b.R)");
    w.AddMover(T1, 0, 0);
    w.AddMover(T2, 2, 1);
    w.Settle();
    const int p1 = w.Points(T1), p2 = w.Points(T2);
    w.trace.lines.clear();
    w.field->EmptyCells(T1);
    EXPECT_EQ(w.Picture(), World::Normalised(R"(
        ..r
        b.R)"));
    EXPECT_EQ(w.Points(T1), p1);
    EXPECT_EQ(w.Points(T2), p2);
    w.trace.lines.clear();
    w.field->EmptyCells(T1);  // no trail of side 1 left: nothing changes
    EXPECT_TRUE(w.Events("tile").empty());
}

TEST(RoundEnd, FillingForAConcedingSideGivesEveryEmptyTileToTheRivalPickupsIncluded) {
    World w;
    w.Board(R"(
        ..r
        b.R)");
    w.AddMover(T1, 0, 0);
    w.AddMover(T2, 2, 1);
    w.Settle();
    PutPickup(w, {1, 0});
    const int p2 = w.Points(T2);
    w.field->FillEmptyCellsWith(P1);  // side 1 concedes
    EXPECT_EQ(w.Picture(), World::Normalised(R"(
        rrr
        brR)"));
    EXPECT_EQ(w.Points(T2) - p2, 3);
}

}  // namespace
