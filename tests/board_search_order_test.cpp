// The board's two depth-first searches (the reachable area and the capture's region search) run on an
// explicit stack; their results must come in exactly the order of the plain recursive searches. This test
// writes those recursions down as directly as possible and compares on random small boards: the cells of
// the reachable area and `deadEnd`, and for the capture the candidate sizes and the order in which the
// trail and the filled region change. A 512 x 512 board checks that neither search uses the call stack.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "fixture.h"

namespace {

using fc::BlockState;
using fc::Cell;
using fixture::World;

bool Less(Cell a, Cell b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}
struct CellLess {
    bool operator()(Cell a, Cell b) const { return Less(a, b); }
};

// A board as the reference sees it: tiles in registration order and a lookup by cell.
struct RefBoard {
    std::vector<std::pair<Cell, BlockState>> tiles;
    std::map<Cell, BlockState, CellLess> at;
    const BlockState* Find(Cell c) const {
        auto it = at.find(c);
        return it == at.end() ? nullptr : &it->second;
    }
};

Cell Nb(Cell c, int i) {
    const Cell n[4] = {{c.x, c.y + 1}, {c.x, c.y - 1}, {c.x - 1, c.y}, {c.x + 1, c.y}};
    return n[i];
}

// The reachable-area search written as a plain recursion: the order that the board's explicit-stack walk
// must reproduce.
struct RefArea {
    const RefBoard& board;
    BlockState s;
    std::vector<Cell> area;
    std::set<Cell, CellLess> in;
    bool deadEnd = true, hasFreeNearby = true;

    void Step(Cell c) {
        if (!in.count(c) && board.Find(c)) {
            if (*board.Find(c) == BlockState::Empty) deadEnd = false;
            area.push_back(c);
            in.insert(c);
        }
        if (c.x < -10) deadEnd = false;
        const int v = static_cast<int>(s);
        const BlockState b = (v >= 1 && v <= 4) ? static_cast<BlockState>(5 - v) : BlockState::Empty;
        for (int i = 0; i < 4; ++i) {
            const Cell n = Nb(c, i);
            const BlockState* t = board.Find(n);
            if (t && *t != b && !in.count(n)) {
                hasFreeNearby = true;
                Step(n);
            }
        }
    }
    void Run(Cell start) {
        hasFreeNearby = true;
        while (hasFreeNearby) {
            hasFreeNearby = false;
            Step(start);
        }
    }
};

// The capture's region search, recursive: regions in the order found, each in the order reached, with
// whether it borders a recent trail cell.
struct RefRegions {
    const RefBoard& board;
    BlockState playerState;
    std::vector<Cell> recent;
    std::vector<Cell> checked;  // the working set, in registration order
    std::vector<std::pair<std::vector<Cell>, bool>> regions;
    bool hasStateNearby = false;

    bool Checked(Cell c) const {
        for (const Cell& k : checked)
            if (k == c) return true;
        return false;
    }
    void Step(std::vector<Cell>& group, Cell t) {
        group.push_back(t);
        for (std::size_t i = 0; i < checked.size(); ++i)
            if (checked[i] == t) checked.erase(checked.begin() + static_cast<std::ptrdiff_t>(i));
        for (int i = 0; i < 4; ++i) {
            const Cell n = Nb(t, i);
            const BlockState* s = board.Find(n);
            bool isRecent = false;
            for (const Cell& r : recent) isRecent = isRecent || r == n;
            if (s && *s == playerState && isRecent) hasStateNearby = true;
        }
        for (int i = 0; i < 4; ++i)
            if (Checked(Nb(t, i))) Step(group, Nb(t, i));
    }
    void Run() {
        for (const auto& [c, s] : board.tiles)
            if (s == BlockState::Empty) checked.push_back(c);
        while (!checked.empty()) {
            std::vector<Cell> group;
            hasStateNearby = false;
            Step(group, checked.front());
            regions.emplace_back(std::move(group), hasStateNearby);
        }
    }
};

struct RandomBoard {
    std::string picture;
    RefBoard ref;
};

RandomBoard MakeBoard(std::mt19937& rng, int w, int h) {
    RandomBoard b;
    const char letters[] = "....-bbrrBBRR.";
    std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    for (auto& row : rows)
        for (char& c : row) c = letters[rng() % (sizeof letters - 1)];
    for (const auto& row : rows) b.picture += row + "\n";
    // Registration order of the fixture: x, then y; the top row is the largest y.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const char c = rows[static_cast<std::size_t>(h - 1 - y)][static_cast<std::size_t>(x)];
            BlockState s{};
            if (!fixture::StateOf(c, s)) continue;
            b.ref.tiles.emplace_back(Cell(x, y), s);
            b.ref.at[Cell(x, y)] = s;
        }
    return b;
}

struct TileEvent {
    Cell cell;
    int from, to;
    bool operator==(const TileEvent&) const = default;
};

std::vector<TileEvent> TileEvents(const std::vector<std::string>& lines) {
    std::vector<TileEvent> out;
    for (const auto& l : lines) {
        TileEvent e{};
        const auto at = l.find("\"x\":");
        if (at == std::string::npos || std::sscanf(l.c_str() + at, "\"x\":%d,\"y\":%d,\"from\":%d,\"to\":%d",
                                                   &e.cell.x, &e.cell.y, &e.from, &e.to) != 4)
            continue;
        out.push_back(e);
    }
    return out;
}

TEST(SearchOrder, ReachableAreaMatchesTheRecursiveSearch) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 250; ++round) {
        const int w = 2 + static_cast<int>(rng() % 8), h = 2 + static_cast<int>(rng() % 8);
        RandomBoard b = MakeBoard(rng, w, h);
        World world;
        world.Board(b.picture);
        const BlockState s = (rng() % 2) ? BlockState::Player1Painting : BlockState::Player2Painting;
        // Start on the board, or sometimes just beside it.
        const Cell start(static_cast<int>(rng() % static_cast<unsigned>(w + 2)) - 1,
                         static_cast<int>(rng() % static_cast<unsigned>(h + 2)) - 1);
        fc::CubeMovement& mover = world.AddMover(s, static_cast<float>(start.x), static_cast<float>(start.y));
        world.Settle();

        RefArea ref{b.ref, s, {}, {}};
        ref.Run(start);
        const auto& got = world.field->ReturnEmptyCellsAroundPlayer(mover);
        std::vector<Cell> cells;
        for (const auto& e : got) cells.push_back(e.key);
        ASSERT_EQ(cells, ref.area) << "round " << round << " start " << start.x << "," << start.y << "\n"
                                   << b.picture;
        ASSERT_EQ(world.field->deadEnd, ref.deadEnd) << "round " << round << "\n" << b.picture;
        // The result's entries are the registry's tiles, and the map finds them by cell.
        for (const auto& e : got) ASSERT_EQ(e.value.Get(), world.field->ReturnBlock(e.key));
        for (const Cell& c : ref.area) ASSERT_TRUE(got.Contains(c));
    }
}

TEST(SearchOrder, CaptureRegionsMatchTheRecursiveSearch) {
    std::mt19937 rng(77);
    int filled = 0, candidatesSeen = 0;
    for (int round = 0; round < 250; ++round) {
        const int w = 2 + static_cast<int>(rng() % 8), h = 2 + static_cast<int>(rng() % 8);
        RandomBoard b = MakeBoard(rng, w, h);
        World world;
        world.Board(b.picture);
        const BlockState state = (rng() % 2) ? BlockState::Player1Painting : BlockState::Player2Painting;
        fc::CubeMovement& own = world.AddMover(state, -50, -50);
        world.AddMover(fc::BlockT::BlockTeamSwitch(state), -60, -60);
        world.Settle();

        // The painter's list: up to three cells, mostly trail cells of this side.
        std::vector<Cell> trail;
        for (const auto& [c, s] : b.ref.tiles)
            if (s == state) trail.push_back(c);
        std::vector<Cell> list;
        const int n = static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i) {
            if (!trail.empty() && rng() % 4 != 0)
                list.push_back(trail[rng() % trail.size()]);
            else
                list.emplace_back(static_cast<int>(rng() % static_cast<unsigned>(w)),
                                  static_cast<int>(rng() % static_cast<unsigned>(h)));
        }
        World::Painter(own).Last3PaintedBlocks = list;

        RefRegions ref{
            b.ref, state, list.empty() ? list : std::vector<Cell>(list.begin() + 1, list.end()), {}, {}};
        ref.Run();
        std::vector<std::int64_t> sizes;
        const std::vector<Cell>* best = nullptr;
        for (const auto& [group, candidate] : ref.regions) {
            if (!candidate) continue;
            sizes.push_back(static_cast<std::int64_t>(group.size()));
            if (!best || group.size() < best->size()) best = &group;
        }
        const std::size_t limit = sizes.size() == 1 ? 6 : 14;
        if (best && best->size() > limit) best = nullptr;
        const BlockState type = fc::BlockT::BlockPlayerSwitch(state);
        std::vector<TileEvent> expected;
        for (const auto& [c, s] : b.ref.tiles)
            if (s == state) expected.push_back({c, static_cast<int>(state), static_cast<int>(type)});
        if (best)
            for (const Cell& c : *best) expected.push_back({c, 0, static_cast<int>(type)});

        world.trace.lines.clear();
        world.field->CheckForPainted(state, false, false, false);
        ASSERT_EQ(TileEvents(world.Events("tile")), expected) << "round " << round << "\n" << b.picture;
        const auto capture = world.Events("capture");
        ASSERT_EQ(capture.size(), 1u);
        std::string sizeText = "[";
        for (std::size_t i = 0; i < sizes.size(); ++i) sizeText += (i ? "," : "") + std::to_string(sizes[i]);
        sizeText += "]";
        ASSERT_NE(capture[0].find("\"candidates\":" + sizeText), std::string::npos) << capture[0];
        // The working set ends empty; the snapshot holds the empty tiles as they were, in board order.
        EXPECT_TRUE(world.field->CheckedCells.Empty());
        std::vector<Cell> empties, snapshot;
        for (const auto& [c, s] : b.ref.tiles)
            if (s == BlockState::Empty) empties.push_back(c);
        for (const auto& e : world.field->emptyCellsTemp) snapshot.push_back(e.key);
        ASSERT_EQ(snapshot, empties);
        ASSERT_EQ(World::Painter(own).Last3PaintedBlocks, ref.recent);
        filled += best != nullptr;
        candidatesSeen += !sizes.empty();
    }
    // The random boards exercise both outcomes.
    EXPECT_GT(filled, 20);
    EXPECT_GT(candidatesSeen, filled);
}

// A 512 x 512 board of empty tiles is one region and one reachable area of 262144 cells: far deeper than
// any recursion could go on a thread's stack. Tiles are registered directly to keep the test light.
TEST(SearchOrder, A512By512BoardDoesNotNeedTheCallStack) {
    World world(World::Options{false, 1});
    constexpr int kSide = 512;
    std::vector<fc::BlockT*> tiles;
    tiles.reserve(kSide * kSide);
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) {
            engine::GameObject& o = world.engine.CreateObject("T");
            o.transform().SetPosition({static_cast<float>(x), 0, static_cast<float>(y)});
            fc::BlockT& t = o.AddComponent<fc::BlockT>();
            t.CurrentCell = {x, y};
            world.field->AddBlock(t.CurrentCell, t);
            tiles.push_back(&t);
        }
    tiles[0]->_currentState = BlockState::Player1;          // the mover's own tile at (0, 0)
    tiles[1]->_currentState = BlockState::Player1Painting;  // its trail at (0, 1), also the recent cell
    fc::CubeMovement& mover = world.AddMover(BlockState::Player1Painting, 0, 0);
    world.Run(1);  // the painter registers the mover
    ASSERT_EQ(world.game->players.size(), 1u);
    World::Painter(mover).Last3PaintedBlocks = {{0, 2}, {0, 1}};

    const auto& area = world.field->ReturnEmptyCellsAroundPlayer(mover);
    EXPECT_EQ(area.Count(), static_cast<std::size_t>(kSide * kSide));
    EXPECT_FALSE(world.field->deadEnd);
    // The search climbs the first column before it turns: the first cells are (0, 0), (0, 1), (0, 2) ...
    auto it = area.begin();
    for (int y = 0; y < 3; ++y, ++it) EXPECT_EQ(it->key, Cell(0, y));

    world.trace.lines.clear();
    world.field->CheckForPainted(BlockState::Player1Painting, false, false, false);
    const auto capture = world.Events("capture");
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_NE(capture[0].find("\"candidates\":[262142]"), std::string::npos) << capture[0];
    EXPECT_NE(capture[0].find("\"reason\":\"too large\""), std::string::npos) << capture[0];
    EXPECT_EQ(tiles[1]->CurrentState(), BlockState::Player1);
}

}  // namespace
