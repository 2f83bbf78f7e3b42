// The sliding cube on a real board: the step table of both paint modes (who may enter which tile, who is
// stunned), holes and occupied tiles blocking with the pending capture check running there, the stun
// (back to the last safe cell, trail gone at the end of that frame, moving again 2 s later in the old
// direction), and a full closure steered with the joystick that captures through the board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mover_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using fc::BlockState;
using fc::Cell;
using movers_test::MoverWorld;

const Vec2 kRight{1, 0}, kLeft{-1, 0}, kUp{0, 1}, kDown{0, -1};

// --- the step table ---------------------------------------------------------------------------------------

struct StepCase {
    char target;      // state of the tile ahead, as a picture letter
    bool instant;     // BlockT::InstantPaint
    Cell playerCell;  // where the player stands after the step (or its refusal)
    char after;       // the tile ahead, 0.75 s after the start
    int selfStuns;
    int rivalStuns;
};

std::string Title(const ::testing::TestParamInfo<StepCase>& info) {
    const char* names[] = {"Empty", "OwnGround", "OwnTrail", "RivalTrail", "RivalGround"};
    const std::string letters = ".bBRr";
    return std::string(names[letters.find(info.param.target)]) +
           (info.param.instant ? "Instant" : "TrailMode");
}

class StepTable : public ::testing::TestWithParam<StepCase> {};

// The player stands on its ground at (0, 0) and steers right, towards (1, 0); behind that tile is a hole.
// The rival stands on its ground at (0, 2), apart, with empty tiles of its own to reach.
TEST_P(StepTable, EntersStunsOrStandsAsThePaintModeSays) {
    const StepCase& c = GetParam();
    MoverWorld w;
    w.Board(std::string("r...\n----\nb") + c.target + "-\n");
    fc::BlockT::InstantPaint = c.instant;
    auto& player = w.AddPlayer(0, 0);
    auto& rival = w.AddRival(0, 2);
    w.Settle();
    w.Stick(kRight);
    w.Run(45);
    EXPECT_EQ(player.CellPosition(), c.playerCell);
    EXPECT_EQ(fixture::Letter(w.StateAt(1, 0)), c.after) << w.Picture();
    EXPECT_EQ(w.StunsOf(BlockState::Player1Painting), c.selfStuns);
    EXPECT_EQ(w.StunsOf(BlockState::Player2Painting), c.rivalStuns);
    EXPECT_EQ(player.CantMove(), c.selfStuns > 0);
    EXPECT_EQ(rival.CantMove(), c.rivalStuns > 0);
    EXPECT_EQ(rival.CellPosition(), (Cell{0, 2}));  // a stunned rival lands on its own safe cell
}

INSTANTIATE_TEST_SUITE_P(
    BothModes, StepTable,
    ::testing::Values(
        // Instant paint: the own trail may be crossed, the rival's trail and ground block.
        StepCase{'.', true, {1, 0}, 'b', 0, 0},  // the blocked step at the hole closes the trail
        StepCase{'b', true, {1, 0}, 'b', 0, 0}, StepCase{'B', true, {1, 0}, 'B', 0, 0},
        StepCase{'R', true, {0, 0}, 'R', 0, 0}, StepCase{'r', true, {0, 0}, 'r', 0, 0},
        // Trail mode: entering the own trail stuns oneself (thrown back, the trail wiped at the end of
        // that frame); entering the rival's trail stuns the rival, whose trail is wiped, and goes on.
        StepCase{'.', false, {1, 0}, 'b', 0, 0}, StepCase{'b', false, {1, 0}, 'b', 0, 0},
        StepCase{'B', false, {0, 0}, '.', 1, 0}, StepCase{'R', false, {1, 0}, 'B', 0, 1},
        StepCase{'r', false, {0, 0}, 'r', 0, 0}),
    Title);

TEST(CubeStun, ASelfStunWipesTheStartTileToo) {
    // Trail mode, the own trail ahead: the stun empties the tile the cube was marked on (its ground) and
    // the tile under it; the stay timer gives the ground back about 2 s after the start.
    MoverWorld w;
    w.Board("bB-\n");
    fc::BlockT::InstantPaint = false;
    auto& player = w.AddPlayer(0, 0);
    w.Settle();
    w.Stick(kRight);
    ASSERT_GT(w.RunUntil([&] { return player.CantMove(); }, 60), 0);
    EXPECT_EQ(w.Picture(), "..\n");
    EXPECT_EQ(player.MovementVector, (Vec2{0, 0}));
    // Resting on its safe cell during the cool-down, the painter keeps reporting the tile under it.
    ASSERT_GT(w.RunUntil([&] { return w.StateAt(0, 0) == BlockState::Player1; }, 130), 0);
    EXPECT_LT(w.engine.Time(), 2.1);
}

// --- blocked steps ----------------------------------------------------------------------------------------

struct BlockCase {
    const char* title;
    const char* row;     // the row y = 0; the player starts on (0, 0)
    bool blockerAt3;     // a mover stands on (3, 0)
    int captures;        // capture checks asked for by the player
    const char* result;  // the row after the blocked step
};

class BlockedStep : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockedStep, StopsInFrontAndRunsThePendingCaptureCheckThere) {
    const BlockCase& c = GetParam();
    MoverWorld w;
    // Above (2, 0) is one empty tile, so that the player can turn there.
    w.Board(std::string("--.\n") + c.row + "\n");
    auto& player = w.AddPlayer(0, 0);
    if (c.blockerAt3) w.AddMover(BlockState::Player2Painting, 3, 0);  // no collider: it paints nothing
    w.Settle();
    w.Stick(kRight);
    // Stop once the cube has stood in front of the obstacle for a few frames.
    ASSERT_GT(w.RunUntil([&] { return player.CellPosition() == Cell{2, 0}; }, 120), 0) << c.title;
    w.Run(40);
    EXPECT_EQ(MoverWorld::Where(player), (Vec3{2, 0, 0})) << c.title;
    EXPECT_EQ(player.pickDirection(), (Vec3{0, 0, 0})) << c.title;
    int captures = 0;
    for (const std::string& l : w.Events("capture")) captures += l.find("\"state\":3,") != std::string::npos;
    EXPECT_EQ(captures, c.captures) << c.title;
    EXPECT_FALSE(player.allowedToCheck());
    std::string row;
    for (int x = 0; x < 3; ++x) row += fixture::Letter(w.StateAt(x, 0));
    EXPECT_EQ(row, c.result) << c.title;
    if (c.captures > 0) {
        EXPECT_EQ(player.LastSafeCell(), (Cell{2, 0})) << c.title;
    }
    // Standing, it retries the steered direction every frame; steering elsewhere moves it on.
    w.Stick(kUp);
    ASSERT_GT(w.RunUntil([&] { return player.CellPosition() == Cell{2, 1}; }, 60), 0) << c.title;
}

INSTANTIATE_TEST_SUITE_P(HolesAndOccupiedTiles, BlockedStep,
                         ::testing::Values(BlockCase{"a hole ends the trail", "b..-", false, 1, "bbb"},
                                           BlockCase{"a tile another cube stands on", "b...", true, 1, "bbb"},
                                           BlockCase{"own ground only: nothing to check", "bbb-", false, 0,
                                                     "bbb"},
                                           BlockCase{"occupied, own ground only", "bbb.", true, 0, "bbb"}));

// --- the stun ---------------------------------------------------------------------------------------------

TEST(CubeStun, BackToTheSafeCellTrailGoneAtTheEndOfTheFrameMovingAgainTwoSecondsLater) {
    MoverWorld w;
    w.Board(R"(
        ...r
        ....
        ..b.
    )");
    fc::BlockT::InstantPaint = false;
    auto& player = w.AddPlayer(2, 0);
    w.AddRival(3, 2);
    w.Settle();
    // Up to (2, 2), left to (1, 2), down to (1, 1), then right into its own trail at (2, 1).
    ASSERT_TRUE(w.Drive({{kUp, {2, 2}}, {kLeft, {1, 2}}, {kDown, {1, 1}}}));
    w.Stick(kRight);
    ASSERT_GT(w.RunUntil([&] { return player.CantMove(); }, 120), 0);
    w.Stick({0, 0});  // no new steering from here on
    const std::uint64_t stunFrame = w.engine.FrameCount();
    const double stunTime = w.engine.Time();

    // The frame of the stun has ended: the cube stands on its safe cell and every trail tile is empty.
    EXPECT_EQ(MoverWorld::Where(player), (Vec3{2, 0, 0}));
    EXPECT_EQ(player.MovementVector, (Vec2{0, 0}));
    EXPECT_EQ(w.Picture(), fixture::World::Normalised(R"(
        ...r
        ....
        ..b.
    )"));
    const auto stuns = w.Events("stun");
    ASSERT_EQ(stuns.size(), 1u);
    EXPECT_NE(stuns[0].find("\"state\":3,\"x\":1,\"y\":1,\"to_x\":2,\"to_y\":0}"), std::string::npos)
        << stuns[0];

    // Held for 2 s after the end of the stun frame: the cool-down ends in the frame 120 steps later (after
    // that frame's stepping pass), and the cube moves on to the right, the direction it had, in the next.
    for (int i = 1; i < 120; ++i) {
        w.Run(1);
        ASSERT_TRUE(player.CantMove()) << "frame " << w.engine.FrameCount();
        ASSERT_EQ(MoverWorld::Where(player), (Vec3{2, 0, 0}));
    }
    w.Run(1);
    EXPECT_EQ(w.engine.FrameCount(), stunFrame + 120);
    EXPECT_NEAR(w.engine.Time() - stunTime, 2.0, 1e-4);
    EXPECT_FALSE(player.CantMove());
    EXPECT_EQ(MoverWorld::Where(player), (Vec3{2, 0, 0}));
    w.Run(1);
    EXPECT_GT(MoverWorld::Where(player).x, 2.0f);
    ASSERT_GT(w.RunUntil([&] { return player.CellPosition() == Cell{3, 0}; }, 60), 0);
}

std::vector<engine::GameObject*> Named(engine::Engine& e, const std::string& name) {
    std::vector<engine::GameObject*> out;
    for (auto* p : e.FindObjectsOfType<engine::ParticleSystem>())
        if (p->gameObject().name() == name) out.push_back(&p->gameObject());
    return out;
}

TEST(CubeStun, AStunDuringTheCoolDownRestartsTheTwoSecondsWithItsEffects) {
    MoverWorld w;
    w.Board("b...\n");
    auto& player = w.AddPlayer(0, 0);
    player.deathParticles = std::make_shared<engine::Template>(
        engine::Template{"DeathBurst", {-90, 0, 0}, {1, 1, 1}, [](engine::GameObject& o) {
                             o.AddComponent<engine::ParticleSystem>();
                         }});
    auto& stars = w.engine.CreateObject("Stars", &player.gameObject()).AddComponent<engine::ParticleSystem>();
    player.starsParticles = &stars;
    w.Settle();
    player.Respawn();
    EXPECT_TRUE(stars.playing);
    // The death burst is a copy of the template at the cube, in the template's own rotation.
    auto bursts = Named(w.engine, "DeathBurst");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->transform().position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(bursts[0]->transform().eulerAngles(), (Vec3{-90, 0, 0}));
    w.Run(60);
    EXPECT_TRUE(player.CantMove());
    player.Respawn();
    EXPECT_EQ(Named(w.engine, "DeathBurst").size(), 2u);
    w.Run(100);  // 2.67 s after the first stun, 1.67 s after the second
    EXPECT_TRUE(player.CantMove());
    EXPECT_TRUE(stars.playing);
    EXPECT_EQ(Named(w.engine, "DeathBurst").size(), 2u);
    w.Run(25);
    EXPECT_FALSE(player.CantMove());
    EXPECT_FALSE(stars.playing);
    EXPECT_EQ(Named(w.engine, "DeathBurst").size(), 1u);  // each copy goes 3 s after its stun
    EXPECT_EQ(stars.plays, 2);
}

// --- a whole closure ----------------------------------------------------------------------------------

TEST(CubeCapture, TheJoystickStartsTheMatchAndDrivesAClosureThatCaptures) {
    MoverWorld w;
    w.Board(R"(
        ...r
        b...
        b...
        b...
    )");
    auto& player = w.AddPlayer(0, 2);
    auto& rival = w.AddRival(3, 3);
    w.Settle();
    EXPECT_FALSE(w.game->GameStarted);
    // Right over (1, 2) and (2, 2), down over (2, 1) and (2, 0), left over (1, 0) back onto (0, 0).
    ASSERT_TRUE(w.Drive({{kRight, {2, 2}}, {kDown, {2, 0}}, {kLeft, {0, 0}}}));
    EXPECT_TRUE(w.game->GameStarted);
    EXPECT_TRUE(player.Control());
    EXPECT_TRUE(rival.Control());
    w.Stick({0, 0});
    w.Run(20);
    // The pocket (1, 1) is the smaller of the two regions next to the recent trail cells: it is filled.
    EXPECT_EQ(w.Picture(), fixture::World::Normalised(R"(
        ...r
        bbb.
        bbb.
        bbb.
    )"));
    const auto captures = w.Events("capture");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_NE(captures[0].find("\"filled\":1"), std::string::npos) << captures[0];
    EXPECT_EQ(player.LastSafeCell(), (Cell{0, 0}));
    EXPECT_EQ(w.Events("sound").size(), 1u);
    // The match handed control to both cubes in registration order.
    const auto control = w.Events("control");
    ASSERT_EQ(control.size(), 2u);
    EXPECT_NE(control[0].find("\"state\":3,\"value\":true"), std::string::npos) << control[0];
    EXPECT_NE(control[1].find("\"state\":4,\"value\":true"), std::string::npos) << control[1];
}

TEST(CubeControl, TurningControlOffFreezesTheCubeBetweenTwoCells) {
    MoverWorld w;
    w.Board("b...\n");
    auto& player = w.AddPlayer(0, 0);
    w.Settle();
    w.Stick(kRight);
    w.Run(20);
    player.Control(false);
    const Vec3 frozen = MoverWorld::Where(player);
    EXPECT_GT(frozen.x, 0.2f);
    EXPECT_LT(frozen.x, 1.0f);
    w.Run(30);
    EXPECT_EQ(MoverWorld::Where(player), frozen);
    // Control again: a new stepping routine starts from where the cube stands and rounds to the next cell.
    player.Control(true);
    ASSERT_GT(w.RunUntil([&] { return player.CellPosition() == Cell{3, 0}; }, 120), 0);
    w.Run(40);
    EXPECT_NEAR(MoverWorld::Where(player).x, 3.0f, 1e-5f);
}

}  // namespace
