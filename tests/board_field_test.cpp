// The board's registry and start-up: registration order and replacement, lookups of cells without a tile,
// the default board's size and placement (float bounds, half-to-even rounding collisions), the decision
// whether pickups take part, and the duplicate-board report.
#include <gtest/gtest.h>

#include "bonuses/bonus_pick.h"
#include "fixture.h"

namespace {

using fc::BlockState;
using fc::BlockT;
using fc::Cell;
using fixture::World;

std::vector<Cell> Cells(const fc::Field::BlockMap& m) {
    std::vector<Cell> out;
    for (const auto& e : m) out.push_back(e.key);
    return out;
}

engine::TemplateRef PickupTemplate() {
    return std::make_shared<engine::Template>(engine::Template{
        "Pickup", {0, 0, 0}, {1, 1, 1}, [](engine::GameObject& o) { o.AddComponent<fc::BonusPick>(); }});
}

TEST(FieldRegistry, TilesRegisterColumnByColumnAndAReRegisteredCellKeepsItsPlace) {
    World w;
    w.Board(R"(
        .b-
        r..
    )");
    w.Settle();
    EXPECT_EQ(Cells(w.field->blocks), (std::vector<Cell>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}));
    const fc::Field::BlockMap& registry = w.field->ReturnAllBlocks();
    EXPECT_EQ(&registry, &w.field->blocks);
    EXPECT_EQ(w.field->ReturnBlock({2, 1}), nullptr);   // the hole
    EXPECT_EQ(w.field->ReturnBlock({-5, 9}), nullptr);  // off the board
    EXPECT_EQ(w.StateAt(1, 1), BlockState::Player1);

    // A second tile registering at (0, 1) replaces the first in place; a new cell is appended.
    BlockT& replacement = w.AddTile(0.4f, 1.2f, BlockState::Player2);
    w.AddTile(7, 7);
    w.Run(2);
    EXPECT_EQ(Cells(registry), (std::vector<Cell>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {7, 7}}));
    EXPECT_EQ(w.field->ReturnBlock({0, 1}), &replacement);
    EXPECT_EQ(registry.Count(), 6u);
    // The replaced tile is still in the scene, only no longer part of the board.
    EXPECT_TRUE(w.tiles[1]->gameObject().activeInHierarchy());
}

TEST(FieldRegistry, ASecondBoardReportsTwoInstancesAndTakesOver) {
    World w;
    EXPECT_EQ(w.LogCount("2 INSTANCES", true), 0);
    auto& second = w.engine.CreateObject("Field2").AddComponent<fc::Field>();
    EXPECT_EQ(w.LogCount("2 INSTANCES", true), 1);
    EXPECT_EQ(fc::Field::Instance.Get(), &second);
    // A board whose predecessor is gone takes over silently.
    engine::Destroy(second.gameObject());
    engine::Destroy(w.field->gameObject());
    w.Run(1);
    w.engine.CreateObject("Field3").AddComponent<fc::Field>();
    EXPECT_EQ(w.LogCount("2 INSTANCES", true), 1);
}

struct GenerateCase {
    engine::Vec2 matrix;
    int tiles;
};

void PrintTo(const GenerateCase& c, std::ostream* os) {
    *os << c.matrix.x << " x " << c.matrix.y;
}

class FieldGenerate : public ::testing::TestWithParam<GenerateCase> {};

TEST_P(FieldGenerate, BuildsColumnsAlongXAndRowsAlongZ) {
    World w;
    w.field->GenerateDefault = true;
    w.field->generateMatrix = GetParam().matrix;
    w.field->transform().SetPosition({-3, 0.25f, 4});
    w.Settle();
    const auto& blocks = w.field->ReturnAllBlocks();
    ASSERT_EQ(static_cast<int>(blocks.Count()), GetParam().tiles);
    // Registered column by column from the board's own position, at its height.
    int k = 0;
    const int rows = GetParam().tiles == 0 ? 0 : static_cast<int>(std::ceil(GetParam().matrix.y));
    for (const auto& e : blocks) {
        EXPECT_EQ(e.key, Cell(-3 + k / rows, 4 + k % rows));
        EXPECT_FLOAT_EQ(e.value->transform().position().y, 0.25f);
        ++k;
    }
}

INSTANTIATE_TEST_SUITE_P(Board, FieldGenerate,
                         ::testing::Values(GenerateCase{{10, 10}, 100}, GenerateCase{{2.5f, 1}, 3},
                                           GenerateCase{{3, 0.5f}, 3}, GenerateCase{{0, 5}, 0},
                                           GenerateCase{{-2, 4}, 0}, GenerateCase{{4, -1}, 0}));

TEST(FieldGenerate, ColumnsAtHalvesCollideAndTheLaterTileWins) {
    World w;
    w.field->GenerateDefault = true;
    w.field->generateMatrix = {5, 1};
    w.field->transform().SetPosition({0.5f, 0, 0});
    w.Settle();
    // x = 0.5, 1.5, 2.5, 3.5, 4.5 round to 0, 2, 2, 4, 4.
    EXPECT_EQ(Cells(w.field->blocks), (std::vector<Cell>{{0, 0}, {2, 0}, {4, 0}}));
    EXPECT_FLOAT_EQ(w.field->ReturnBlock({2, 0})->transform().position().x, 2.5f);
    EXPECT_FLOAT_EQ(w.field->ReturnBlock({4, 0})->transform().position().x, 4.5f);
    EXPECT_EQ(w.engine.FindObjectsOfType<BlockT>().size(), 5u);
}

TEST(FieldStartUp, PickupsOfTheDefaultBoardDecideBonusFight) {
    // Over a few seeds, both outcomes: the level fights for pickups exactly when some were copied.
    int with = 0, without = 0;
    for (std::uint64_t seed = 1; seed <= 40 && (with == 0 || without == 0); ++seed) {
        World w(World::Options{true, seed});
        w.field->GenerateDefault = true;
        w.field->generateMatrix = {6, 6};
        w.field->bonus = PickupTemplate();
        w.Run(2);
        const std::size_t pickups = w.engine.FindObjectsOfType<fc::BonusPick>().size();
        EXPECT_TRUE(w.field->BonusFight);  // set with the generation, decided one frame later
        w.Run(1);
        EXPECT_EQ(w.field->BonusFight, pickups > 0) << "seed " << seed;
        (pickups > 0 ? with : without)++;
        // Each pickup stands on a generated tile's position.
        for (auto* p : w.engine.FindObjectsOfType<fc::BonusPick>())
            EXPECT_NE(w.field->ReturnBlock(BlockT::RoundVector3ToCell(p->transform().position())), nullptr);
    }
    EXPECT_GT(with, 0);
    EXPECT_GT(without, 0);
}

TEST(FieldStartUp, BonusFightIsDecidedOnceOnTheThirdFrame) {
    World w;
    w.Board("...");
    engine::GameObject& pickup = w.engine.CreateObject("Pickup");
    pickup.AddComponent<fc::BonusPick>();
    w.Settle();
    EXPECT_TRUE(w.field->BonusFight);

    World late;
    late.Board("...");
    late.Settle();
    EXPECT_FALSE(late.field->BonusFight);
    late.engine.CreateObject("Pickup").AddComponent<fc::BonusPick>();  // spawned later: no change
    late.Run(5);
    EXPECT_FALSE(late.field->BonusFight);

    World inactive;  // an inactive pickup does not take part
    inactive.engine.CreateObject("Pickup", nullptr, false).AddComponent<fc::BonusPick>();
    inactive.Settle();
    EXPECT_FALSE(inactive.field->BonusFight);
}

}  // namespace
