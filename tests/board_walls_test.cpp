// The border walls: the rectangle's size with float bounds, the ring that stays
// around a board, a piece in every hole, and the probe that finds the piece's
// own tile but never a neighbour.
#include <gtest/gtest.h>

#include <set>

#include "board/place_empty_walls.h"
#include "fixture.h"

namespace {

using fc::Cell;
using fixture::World;

engine::TemplateRef WallTemplate(engine::Vec3 scale = {1, 1, 1}) {
    return std::make_shared<engine::Template>(
        engine::Template{"Wall", {0, 0, 0}, scale, [](engine::GameObject& o) {
                             o.AddComponent<fc::EmptyBlockWall>();
                             o.AddComponent<engine::BoxCollider>();  // its own
                         }});
}

struct Walls {
    World w;
    fc::PlaceEmptyWalls* filler = nullptr;
    Walls(const char* board, engine::Vec2 borders, engine::Vec3 at, engine::Vec3 scale = {1, 1, 1}) {
        w.Board(board);
        w.Settle();
        engine::GameObject& o = w.engine.CreateObject("Walls");
        o.transform().SetPosition(at);
        filler = &o.AddComponent<fc::PlaceEmptyWalls>();
        filler->FieldBorders = borders;
        filler->CheckBlock = WallTemplate(scale);
    }
    // Fill inside a frame's worth of work, then let the end of the frame remove
    // the covered pieces.
    std::vector<Cell> FillAndSettle(std::size_t* placed = nullptr) {
        const std::size_t before = w.engine.ObjectCount();
        filler->Fill();
        if (placed) *placed = w.engine.ObjectCount() - before;  // pieces that remove themselves included
        w.Run(1);
        std::vector<Cell> out;
        for (auto* piece : w.engine.FindObjectsOfType<fc::EmptyBlockWall>()) {
            EXPECT_EQ(piece->transform().parent(), nullptr);
            EXPECT_EQ(piece->transform().eulerAngles(), engine::Vec3(0, 0, 0));
            out.push_back(fc::BlockT::RoundVector3ToCell(piece->transform().position()));
        }
        return out;
    }
};

struct SizeCase {
    engine::Vec2 borders;
    std::size_t pieces;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.borders.x << " x " << c.borders.y;
}

class WallRectangle : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WallRectangle, PlacesColumnsWhileBelowTheBounds) {
    Walls walls("", GetParam().borders, {0, 0, 0});
    std::size_t placed = 0;
    EXPECT_EQ(walls.FillAndSettle(&placed).size(), GetParam().pieces);
    EXPECT_EQ(placed, GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(Board, WallRectangle,
                         ::testing::Values(SizeCase{{0, 4}, 0}, SizeCase{{4, 0}, 0}, SizeCase{{3.5f, 2}, 8},
                                           SizeCase{{1, 1}, 1}, SizeCase{{-2, 3}, 0}));

TEST(Walls, ARingStaysAroundTheBoardAndAPieceInEveryHole) {
    std::string board;
    for (int y = 9; y >= 0; --y) board += (y == 4 ? std::string("....-.....") : std::string(10, '.')) + "\n";
    Walls walls(board.c_str(), {12, 12}, {-1, 0, -1});
    std::size_t placed = 0;
    const std::vector<Cell> left = walls.FillAndSettle(&placed);
    EXPECT_EQ(placed, 144u);
    EXPECT_EQ(left.size(), 45u);  // the ring of 44 and the hole at (4, 4)
    std::vector<Cell> expected;
    for (int x = -1; x <= 10; ++x)
        for (int y = -1; y <= 10; ++y)
            if (x == -1 || x == 10 || y == -1 || y == 10 || (x == 4 && y == 4)) expected.emplace_back(x, y);
    EXPECT_EQ(left, expected);  // in the order they were laid: column by column
}

TEST(Walls, TheProbeFindsOnlyThePiecesOwnCell) {
    // A double-size piece probes a box of 1 x 1: it only touches the face of the
    // tile next to it and stays.
    Walls touching(".", {1, 1}, {-1, 0, 0}, {2, 2, 2});
    EXPECT_EQ(touching.FillAndSettle().size(), 1u);
    // Slightly bigger and the probe overlaps that tile: the piece removes itself.
    Walls overlapping(".", {1, 1}, {-1, 0, 0}, {2.2f, 2.2f, 2.2f});
    EXPECT_TRUE(overlapping.FillAndSettle().empty());
    // Above the board, beyond the tiles' height, nothing is found.
    Walls above(".", {1, 1}, {0, 1, 0});
    EXPECT_EQ(above.FillAndSettle().size(), 1u);
}

TEST(Walls, AnInactiveTileIsNotFound) {
    Walls walls("..", {2, 1}, {0, 0, 0});
    walls.w.At(1, 0)->gameObject().SetActive(false);
    EXPECT_EQ(walls.FillAndSettle(), (std::vector<Cell>{{1, 0}}));
}

}  // namespace
