// The trail painter against real tiles: what entering each kind of tile does (paint, record, the mover's
// continueSliding), the order of Last3PaintedBlocks after four tiles and its sharing with the capture
// check, one contact-begin per tile at a cell step, the stay timer that turns a resting tile into ground
// after about 2 s and restarts on a new tile, and the registration of the mover on the first frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mover_fixture.h"

namespace {

using engine::Vec3;
using fc::BlockState;
using fc::Cell;
using movers_test::MoverWorld;

void Teleport(fc::CubeMovement& m, int x, int y) {
    m.transform().SetPosition({static_cast<float>(x), 0, static_cast<float>(y)});
}

// Tile events ("from" -> "to") of one cell, in order.
std::vector<std::string> TileChanges(const MoverWorld& w, int x, int y) {
    const std::string at = "\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",";
    std::vector<std::string> out;
    for (const std::string& l : w.Events("tile"))
        if (l.find(at) != std::string::npos) out.push_back(l.substr(l.find("\"from\"")));
    return out;
}

struct EnterCase {
    char state;  // the tile's state before the painter touches it
    char after;
    bool recorded;
    bool continueSliding;
};

class EnterTile : public ::testing::TestWithParam<EnterCase> {};

// The cube is set down on the tile (no match, no stepping): only the painter acts.
TEST_P(EnterTile, PaintsRecordsAndReportsWhetherItWasTheOwnTrail) {
    const EnterCase& c = GetParam();
    MoverWorld w;
    w.Board(std::string(".") + c.state + "\n");
    auto& player = w.AddPlayer(0, 0);
    w.Settle();
    auto& painter = fixture::World::Painter(player);
    ASSERT_EQ(painter.Last3PaintedBlocks, (std::vector<Cell>{{0, 0}}));
    player.continueSliding = !c.continueSliding;
    Teleport(player, 1, 0);
    w.Run(1);
    EXPECT_EQ(fixture::Letter(w.StateAt(1, 0)), c.after);
    EXPECT_EQ(player.continueSliding, c.continueSliding);
    const std::vector<Cell> expected =
        c.recorded ? std::vector<Cell>{{1, 0}, {0, 0}} : std::vector<Cell>{{0, 0}};
    EXPECT_EQ(painter.Last3PaintedBlocks, expected);
    // A painted tile went through its state setter exactly once, even when it already was the trail.
    EXPECT_EQ(TileChanges(w, 1, 0).size(), c.recorded ? 1u : 0u);
}

std::string KindName(const ::testing::TestParamInfo<EnterCase>& info) {
    const char* names[] = {"Empty", "OwnTrail", "OwnGround", "RivalGround", "RivalTrail"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Kinds, EnterTile,
                         ::testing::Values(EnterCase{'.', 'B', true, true},   // empty
                                           EnterCase{'B', 'B', true, false},  // own trail: set again
                                           EnterCase{'b', 'b', false, true},  // own ground: untouched
                                           EnterCase{'r', 'B', true, true},   // rival ground taken
                                           EnterCase{'R', 'B', true, true}),  // rival trail taken
                         KindName);

TEST(Painter, KeepsTheThreeNewestCellsNewestFirstAndSharesThemWithTheCaptureCheck) {
    MoverWorld w;
    w.Board("b....-\n");
    auto& player = w.AddPlayer(0, 0);
    w.Settle();
    auto& painter = fixture::World::Painter(player);
    // Slide over A = (1, 0), B, C, D = (4, 0); stop as soon as D is recorded.
    w.Stick({1, 0});
    ASSERT_GT(
        w.RunUntil(
            [&] {
                return !painter.Last3PaintedBlocks.empty() && painter.Last3PaintedBlocks[0] == Cell{4, 0};
            },
            200),
        0);
    EXPECT_EQ(painter.Last3PaintedBlocks, (std::vector<Cell>{{4, 0}, {3, 0}, {2, 0}}));
    // Each tile was painted once on the way, by one contact-begin.
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(TileChanges(w, x, 0).size(), 1u) << "x = " << x;
    // The hole stops the cube; the capture check there takes the newest entry out of the painter's list.
    ASSERT_GT(w.RunUntil([&] { return !w.Events("capture").empty(); }, 120), 0);
    EXPECT_EQ(painter.Last3PaintedBlocks, (std::vector<Cell>{{3, 0}, {2, 0}}));
    EXPECT_EQ(w.Picture(), "bbbbb\n");
}

TEST(Painter, ARestingTileBecomesGroundAfterAboutTwoSecondsAndANewTileRestartsTheTimer) {
    MoverWorld w;
    w.Board("...\n");
    auto& player = w.AddPlayer(0, 0);  // set down on an empty tile before the match: it becomes trail
    w.Run(1);
    EXPECT_EQ(w.tiles[0]->CurrentState(), BlockState::Player1Painting);  // registers only next frame
    auto& painter = fixture::World::Painter(player);
    // One stay report per frame, each adding half a frame step: the timer passes 1 after 2 s of reports.
    ASSERT_GT(w.RunUntil([&] { return w.StateAt(0, 0) == BlockState::Player1; }, 200), 0);
    EXPECT_NEAR(w.engine.Time(), 2.0, 3 * fixture::kDt);
    EXPECT_EQ(painter.StayTimer(), 0.0f);
    // Moved to a new tile after 1.5 s there: the count starts again from there.
    Teleport(player, 1, 0);
    w.Run(1);
    ASSERT_EQ(w.StateAt(1, 0), BlockState::Player1Painting);
    w.Run(90);
    Teleport(player, 2, 0);
    const double entered = w.engine.Time();
    ASSERT_GT(w.RunUntil([&] { return w.StateAt(2, 0) == BlockState::Player1; }, 200), 0);
    EXPECT_NEAR(w.engine.Time() - entered, 2.0, 4 * fixture::kDt);
    EXPECT_EQ(w.StateAt(1, 0), BlockState::Player1Painting);  // left before its time was up
    // A ground tile that changes while the cube still rests on it is made ground again 2 s later.
    w.Set(2, 0, BlockState::Empty);
    ASSERT_GT(w.RunUntil([&] { return w.StateAt(2, 0) == BlockState::Player1; }, 200), 0);
    // Ground that stays ground is left alone: no further state change however long the cube rests.
    const std::size_t changes = TileChanges(w, 2, 0).size();
    w.Run(300);
    EXPECT_EQ(TileChanges(w, 2, 0).size(), changes);
}

TEST(Painter, RegistersItsMoverOnTheFirstFrameAndStoresItselfInIt) {
    MoverWorld w;
    w.Board("b.r\n");
    auto& player = w.AddPlayer(0, 0);
    auto& rival = w.AddRival(2, 0);
    EXPECT_TRUE(w.game->players.empty());
    w.Run(1);
    ASSERT_EQ(w.game->players.size(), 2u);
    EXPECT_EQ(w.game->players[0].first.Get(), &player);
    EXPECT_EQ(w.game->players[0].second, BlockState::Player1Painting);
    EXPECT_EQ(w.game->players[1].first.Get(), &rival);
    EXPECT_EQ(w.game->players[1].second, BlockState::Player2Painting);
    EXPECT_EQ(player.TriggerPainter.Get(), &fixture::World::Painter(player));
    EXPECT_EQ(fixture::World::Painter(player).Mover(), &player);
}

TEST(Painter, WithoutAMoverOnItsParentItSaysSoAndRegistersNothing) {
    MoverWorld w;
    engine::GameObject& loose = w.engine.CreateObject("LoosePainter");
    loose.AddComponent<fc::TriggerPainter>();
    w.Run(1);
    EXPECT_TRUE(w.game->players.empty());
    EXPECT_EQ(w.LogCount("TriggerPainter on 'LoosePainter': no CubeMovement on the parent object", true), 1);
}

}  // namespace
