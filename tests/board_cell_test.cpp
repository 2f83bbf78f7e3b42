// The board's vocabulary: the switch tables, the colours, the rounding of world positions to cells, cell
// equality, state names, and the insertion-ordered CellMap (order kept across replacement, removal,
// compaction, clearing and the lazily indexed appends).
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "board/block_t.h"
#include "board/cell.h"

namespace {

using fc::BlockState;
using fc::BlockT;
using fc::Cell;
using fc::CellMap;

// Takes a plain int so the tables below can also feed in values outside the named states, such as
// -1, 7 or 99.
BlockState S(int v) {
    return static_cast<BlockState>(v);
}

struct SwitchCase {
    int state, player, team;
};

TEST(BoardVocabulary, SwitchTables) {
    // Each row holds a state, then its player switch and its team switch. Anything outside 1 to 4
    // must give 0 from both tables.
    const SwitchCase cases[] = {{0, 0, 0}, {1, 3, 2},  {2, 4, 1}, {3, 1, 4},
                                {4, 2, 3}, {-1, 0, 0}, {5, 0, 0}, {99, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(BlockT::BlockPlayerSwitch(S(c.state)), S(c.player)) << c.state;
        EXPECT_EQ(BlockT::BlockTeamSwitch(S(c.state)), S(c.team)) << c.state;
    }
    // On 1 to 4 each table undoes itself: the player switch takes 1 to 3 and back, the team switch
    // takes 1 to 2 and back.
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(BlockT::BlockPlayerSwitch(BlockT::BlockPlayerSwitch(S(s))), S(s));
        EXPECT_EQ(BlockT::BlockTeamSwitch(BlockT::BlockTeamSwitch(S(s))), S(s));
        // The rival's solid state of a trail or solid state is 5 - state.
        EXPECT_EQ(BlockT::BlockPlayerSwitch(BlockT::BlockTeamSwitch(S(s))), S(5 - s));
    }
}

TEST(BoardVocabulary, Colours) {
    // Exact comparison works because 0.5 and 1.5 have exact float forms. States 3 and 4 keep
    // components above 1 unclamped, and the unknown states 7 and -3 give opaque black.
    const std::pair<int, engine::Color> cases[] = {
        {0, {1, 1, 1, 1}},          {1, {0, 0, 1, 1}}, {2, {1, 0, 0, 1}}, {3, {0.5f, 0.5f, 1.5f, 2}},
        {4, {1.5f, 0.5f, 0.5f, 2}}, {7, {0, 0, 0, 1}}, {-3, {0, 0, 0, 1}}};
    for (const auto& [state, colour] : cases) EXPECT_EQ(BlockT::ReturnBlockColor(S(state)), colour) << state;
}

TEST(BoardVocabulary, WorldPositionToCellRoundsHalvesToEven) {
    struct Case {
        engine::Vec3 p;
        Cell cell;
    };
    // World x becomes the cell's x and world z its y, while the height is ignored. Halves go to
    // the even neighbour, so 2.5 gives 2 but 3.5 gives 4; -2.51 is past the half and gives -3.
    // Values beyond the int range saturate.
    const Case cases[] = {
        {{2.5f, 9.0f, -3.5f}, {2, -4}}, {{0.49f, 0, 0.51f}, {0, 1}},
        {{0.5f, 0, 1.5f}, {0, 2}},      {{-0.5f, 0, -1.5f}, {0, -2}},
        {{3.5f, 0, 4.5f}, {4, 4}},      {{-2.5f, 0, -2.51f}, {-2, -3}},
        {{7, 0, -7}, {7, -7}},          {{1e10f, 0, -1e10f}, {INT32_MAX, INT32_MIN}},
    };
    for (const auto& c : cases) EXPECT_EQ(BlockT::RoundVector3ToCell(c.p), c.cell) << c.p.x << "," << c.p.z;
    EXPECT_EQ(BlockT::RoundHalfEven(-0.5f), 0);
    EXPECT_EQ(BlockT::RoundHalfEven(5.5f), 6);
    EXPECT_EQ(BlockT::RoundHalfEven(-5.5f), -6);
}

TEST(BoardVocabulary, CellEqualityAndStateNames) {
    EXPECT_TRUE(Cell(3, 4) == Cell(3, 4));
    EXPECT_FALSE(Cell(3, 4) != Cell(3, 4));
    EXPECT_TRUE(Cell(3, 4) != Cell(4, 3));
    EXPECT_STREQ(fc::BlockStateName(BlockState::Player2Painting), "Player2Painting");
    EXPECT_STREQ(fc::BlockStateName(BlockState::Empty), "Empty");
    // A value without a name comes back as its decimal text.
    EXPECT_STREQ(fc::BlockStateName(S(12)), "12");
}

// Copies the entries in iteration order, so comparing the result checks order as well as content.
std::vector<std::pair<Cell, int>> Items(const CellMap<int>& m) {
    std::vector<std::pair<Cell, int>> out;
    for (const auto& e : m) out.emplace_back(e.key, e.value);
    return out;
}

TEST(CellMapTest, ReplacementKeepsItsPlaceAndRemovalKeepsTheOrder) {
    CellMap<int> m;
    m.Add({0, 0}, 1);
    m.Add({1, 0}, 2);
    m.Add({0, 1}, 3);
    m.Add({1, 0}, 20);  // replaced in place
    EXPECT_EQ(m.Count(), 3u);
    EXPECT_EQ(Items(m), (std::vector<std::pair<Cell, int>>{{{0, 0}, 1}, {{1, 0}, 20}, {{0, 1}, 3}}));
    EXPECT_TRUE(m.Remove({0, 0}));
    // Removing an absent cell reports false and changes nothing.
    EXPECT_FALSE(m.Remove({0, 0}));
    EXPECT_EQ(m.First().key, Cell(1, 0));
    m.Add({0, 0}, 4);  // re-added: now last
    EXPECT_EQ(Items(m), (std::vector<std::pair<Cell, int>>{{{1, 0}, 20}, {{0, 1}, 3}, {{0, 0}, 4}}));
    EXPECT_EQ(*m.Find({0, 1}), 3);
    EXPECT_EQ(m.Find({5, 5}), nullptr);
}

TEST(CellMapTest, AppendsWithoutHashingAreFoundAfterwards) {
    CellMap<int> m;
    for (int i = 0; i < 100; ++i) m.AddNew({i, -i}, i);
    EXPECT_EQ(m.Count(), 100u);
    // ASSERT ends the test on a missing cell, so the dereference after the loop never meets a null
    // pointer.
    for (int i = 0; i < 100; ++i) ASSERT_NE(m.Find({i, -i}), nullptr) << i;
    EXPECT_EQ(*m.Find({42, -42}), 42);
    m.Add({42, -42}, 7);  // an ordinary insertion after the lazy rebuild replaces in place
    EXPECT_EQ(m.Count(), 100u);
    EXPECT_EQ(*m.Find({42, -42}), 7);
    m.Clear();
    EXPECT_TRUE(m.Empty());
    // This cell was found before the clear, so a leftover index entry would show up here.
    EXPECT_EQ(m.Find({1, -1}), nullptr);
    m.AddNew({3, 3}, 1);
    m.Add({4, 4}, 2);
    EXPECT_FALSE(m.Contains({1, -1}));
    EXPECT_EQ(Items(m), (std::vector<std::pair<Cell, int>>{{{3, 3}, 1}, {{4, 4}, 2}}));
}

// Random operations against a simple model: a vector in insertion order.
TEST(CellMapTest, MatchesAnInsertionOrderedModelUnderRandomOperations) {
    // The fixed seed makes a failing sequence repeat on the next run of the same build.
    std::mt19937 rng(7);
    CellMap<int> m;
    std::vector<std::pair<Cell, int>> model;
    // Gives the cell's position in the model, or -1 when it is absent.
    auto find = [&](Cell c) {
        for (std::size_t i = 0; i < model.size(); ++i)
            if (model[i].first == c) return static_cast<int>(i);
        return -1;
    };
    for (int step = 0; step < 20000; ++step) {
        // The cast comes before the subtraction because rng() is unsigned and would wrap below
        // zero. Coordinates run from -12 to 11, only 576 cells, so operations often hit a cell
        // already present.
        const Cell c(static_cast<int>(rng() % 24) - 12, static_cast<int>(rng() % 24) - 12);
        const int op = static_cast<int>(rng() % 100);
        if (op < 45) {
            const int v = static_cast<int>(rng() % 1000);
            m.Add(c, v);
            // The model has not changed yet, so this is the position the cell held before the
            // insertion.
            const int i = find(c);
            if (i >= 0)
                model[static_cast<std::size_t>(i)].second = v;
            else
                model.emplace_back(c, v);
        } else if (op < 60) {
            // AddNew is called only for cells the model lacks.
            if (find(c) < 0) {
                m.AddNew(c, step);
                model.emplace_back(c, step);
            }
        } else if (op < 90) {
            const int i = find(c);
            ASSERT_EQ(m.Remove(c), i >= 0);
            if (i >= 0) model.erase(model.begin() + i);
        } else if (op < 99) {
            const int i = find(c);
            const int* v = m.Find(c);
            ASSERT_EQ(v != nullptr, i >= 0);
            // The assertion above ties a non-null result to i >= 0, so the index is valid here.
            if (v) {
                ASSERT_EQ(*v, model[static_cast<std::size_t>(i)].second);
            }
        } else {
            m.Clear();
            model.clear();
        }
        // The count is checked after every step, the full contents only on every 97th, as that
        // comparison walks the whole map.
        ASSERT_EQ(m.Count(), model.size());
        if (step % 97 == 0) {
            ASSERT_EQ(Items(m), model) << "step " << step;
            // First is asked for only when there is an entry to return.
            if (!model.empty()) {
                ASSERT_EQ(m.First().key, model.front().first);
            }
        }
    }
}

}  // namespace
