// The bot's flood search on boards written by hand: the routes it must give (neighbour order, last match on
// the walk back, a route to the farthest wave too), the cases without a route, the price map's order, and
// the route's shape on larger random boards checked against a plain breadth-first distance (every
// reachable target gets a shortest route), and routes and price maps cell for cell against the flood written
// the plain way.
//
// The passable set is what the board would answer for the bot: empty tiles and the bot's own ground. The
// boards are drawn as text, top row = largest y: '.' passable, '#' a tile the bot may not enter (its trail,
// rival ground or trail), ' ' no tile. Only the passable cells matter to the search.
#include "movers/bot_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fc {
namespace {

std::vector<Cell> Passable(const std::vector<std::string>& rows) {
    std::vector<Cell> cells;
    const int h = static_cast<int>(rows.size());
    // Board order: x ascending, then y ascending (the order of the shipped level files).
    int w = 0;
    for (const auto& r : rows) w = std::max(w, static_cast<int>(r.size()));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const std::string& row = rows[static_cast<std::size_t>(h - 1 - y)];
            if (x < static_cast<int>(row.size()) && row[static_cast<std::size_t>(x)] == '.')
                cells.emplace_back(x, y);
        }
    return cells;
}

std::string Show(const std::vector<Cell>& path) {
    std::string s;
    for (const Cell& c : path) s += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
    return s.empty() ? "none" : s;
}

std::vector<Cell> Route(const std::vector<Cell>& passable, Cell start, Cell target) {
    BotPathSearch search;
    search.SetFreeCells(passable);
    std::vector<Cell> path{{99, 99}};  // must be cleared by the search
    const bool found = search.FindPath(start, target, path);
    EXPECT_EQ(found, !path.empty());
    return path;
}

struct RouteCase {
    const char* name;
    std::vector<std::string> board;
    std::vector<Cell> extra;  // further passable cells, outside the drawing
    Cell start, target;
    std::vector<Cell> expected;
};

const std::vector<std::string> kOpen3 = {"...", "...", "..."};
const std::vector<std::string> kOpen5 = {".....", ".....", ".....", ".....", "....."};

TEST(BotPath, RoutesFollowTheFixedOrders) {
    const std::vector<RouteCase> cases = {
        // 3 x 3, all passable, bot at (0, 0).
        {"diagonal: (0,1) is tested after (1,0) and wins",
         kOpen3,
         {},
         {0, 0},
         {1, 1},
         {{0, 0}, {0, 1}, {1, 1}, {1, 1}}},
        {"side neighbour", kOpen3, {}, {0, 0}, {1, 0}, {{0, 0}, {1, 0}, {1, 0}}},
        {"own cell", kOpen3, {}, {0, 0}, {0, 0}, {{0, 0}, {0, 0}}},
        {"farthest cell: met in the wave after the last one that records",
         kOpen3,
         {},
         {0, 0},
         {2, 2},
         {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 2}}},
        {"met in the last wave, before the stop",
         kOpen3,
         {},
         {0, 0},
         {2, 1},
         {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 1}}},
        // 5 x 5, all passable, bot in the centre: walking back, +x wins over +y, and -x over -y.
        {"walk back: +x over +y", kOpen5, {}, {2, 2}, {1, 1}, {{2, 2}, {2, 1}, {1, 1}, {1, 1}}},
        {"walk back: -x over -y", kOpen5, {}, {2, 2}, {3, 3}, {{2, 2}, {2, 3}, {3, 3}, {3, 3}}},
        // Three passable cells in a row, bot at the left end.
        {"row: far end, every passable cell recorded first",
         {"...", "###"},
         {},
         {0, 1},
         {2, 1},
         {{0, 1}, {1, 1}, {2, 1}, {2, 1}}},
        {"row: middle", {"...", "###"}, {}, {0, 1}, {1, 1}, {{0, 1}, {1, 1}, {1, 1}}},
        {"row: far end with an unreachable passable cell nearby",
         {"...#.", "#####"},
         {},
         {0, 1},
         {2, 1},
         {{0, 1}, {1, 1}, {2, 1}, {2, 1}}},
        {"row: far end with an unreachable passable cell far away",
         {"..."},
         {{100000, -70000}},
         {0, 0},
         {2, 0},
         {{0, 0}, {1, 0}, {2, 0}, {2, 0}}},
        // Targets the bot may not enter.
        {"rival tile or own trail", {"..#", "...", "..."}, {}, {0, 0}, {2, 2}, {}},
        {"cell without a tile", {".. ", "...", "..."}, {}, {0, 0}, {2, 2}, {}},
        {"off the board", kOpen3, {}, {0, 0}, {5, 5}, {}},
        {"walled off: the waves run dry", {"..#..", "..#..", "..#.."}, {}, {0, 0}, {4, 2}, {}},
        // The bot on its own trail: its cell is recorded but is not passable.
        {"start not passable: its nearest cell",
         {".", ".", "#"},
         {},
         {0, 0},
         {0, 1},
         {{0, 0}, {0, 1}, {0, 1}}},
        {"start not passable: its farthest cell",
         {".", ".", "#"},
         {},
         {0, 0},
         {0, 2},
         {{0, 0}, {0, 1}, {0, 2}, {0, 2}}},
        {"start passable, same board", {".", ".", "."}, {}, {0, 0}, {0, 1}, {{0, 0}, {0, 1}, {0, 1}}},
        {"reachable only across the own trail", {"...", "###", "..."}, {}, {0, 0}, {2, 2}, {}},
        // The bot off the board.
        {"start far away", kOpen3, {}, {-1000, -1000}, {1, 1}, {}},
        {"start far away, its own cell",
         kOpen3,
         {},
         {-1000, -1000},
         {-1000, -1000},
         {{-1000, -1000}, {-1000, -1000}}},
    };
    for (const RouteCase& c : cases) {
        std::vector<Cell> passable = Passable(c.board);
        passable.insert(passable.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(Show(Route(passable, c.start, c.target)), Show(c.expected)) << c.name;
    }
}

TEST(BotPath, PriceMapIsAscendingWithTiesInRecordingOrder) {
    BotPathSearch search;
    search.SetFreeCells(Passable(kOpen3));
    std::vector<Cell> path;
    search.FindPath({0, 0}, {2, 2}, path);
    const CellMap<int>& debug = search.PriceMap();
    const std::vector<std::pair<Cell, int>> expected = {
        {{0, 0}, 0}, {{0, 1}, 1}, {{1, 0}, 1}, {{0, 2}, 2}, {{1, 1}, 2},
        {{2, 0}, 2}, {{1, 2}, 3}, {{2, 1}, 3}, {{2, 2}, 4},
    };
    std::vector<std::pair<Cell, int>> got;
    for (const auto& e : debug) got.emplace_back(e.key, e.value);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, expected[i].first) << i;
        EXPECT_EQ(got[i].second, expected[i].second) << i;
    }
}

TEST(BotPath, FloodGoesOnAfterTheTargetIsMet) {
    // The target is met in wave 2; the flood still records the rest of the board.
    BotPathSearch search;
    search.SetFreeCells(Passable({".....", ".....", "....."}));
    std::vector<Cell> path;
    ASSERT_TRUE(search.FindPath({0, 0}, {1, 0}, path));
    EXPECT_EQ(Show(path), "(0,0)(1,0)(1,0)");
    EXPECT_EQ(search.PriceMap().Count(), 15u);
    // A start that is not passable is recorded besides every passable cell, and the farthest is met.
    search.SetFreeCells(Passable({".....", ".....", "....#"}));
    ASSERT_TRUE(search.FindPath({4, 0}, {0, 2}, path));
    EXPECT_EQ(search.PriceMap().Count(), 15u);
    EXPECT_EQ(path.size(), 8u);
}

TEST(BotPath, StateDoesNotCarryOverBetweenSearches) {
    BotPathSearch search;
    search.SetFreeCells(Passable(kOpen3));
    std::vector<Cell> path;
    ASSERT_TRUE(search.FindPath({0, 0}, {1, 1}, path));
    EXPECT_FALSE(search.FindPath({0, 0}, {3, 3}, path));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(search.PriceMap().Count(), 9u);
    search.SetFreeCells(Passable({"..", ".."}));
    ASSERT_TRUE(search.FindPath({1, 1}, {1, 0}, path));
    EXPECT_EQ(Show(path), "(1,1)(1,0)(1,0)");
    // The target leads its wave, so that wave records nothing and the flood ends there.
    EXPECT_EQ(search.PriceMap().Count(), 3u);
}

// Plain breadth-first distance over the passable set (-1 when unreachable).
int Distance(const std::vector<std::string>& rows, Cell from, Cell to) {
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    auto ok = [&](Cell c) {
        return c.x >= 0 && c.y >= 0 && c.x < w && c.y < h &&
               rows[static_cast<std::size_t>(h - 1 - c.y)][static_cast<std::size_t>(c.x)] == '.';
    };
    std::vector<int> dist(static_cast<std::size_t>(w * h), -1);
    std::deque<Cell> q{from};
    dist[static_cast<std::size_t>(from.y * w + from.x)] = 0;
    while (!q.empty()) {
        const Cell c = q.front();
        q.pop_front();
        if (c == to) return dist[static_cast<std::size_t>(c.y * w + c.x)];
        for (Cell n : {Cell(c.x, c.y + 1), Cell(c.x, c.y - 1), Cell(c.x - 1, c.y), Cell(c.x + 1, c.y)}) {
            if (!ok(n) || dist[static_cast<std::size_t>(n.y * w + n.x)] >= 0) continue;
            dist[static_cast<std::size_t>(n.y * w + n.x)] = dist[static_cast<std::size_t>(c.y * w + c.x)] + 1;
            q.push_back(n);
        }
    }
    return -1;
}

TEST(BotPath, RoutesOnRandomBoardsAreShortestAndWalkable) {
    std::mt19937 rng(12345);
    int found = 0, unreachable = 0;
    for (int round = 0; round < 300; ++round) {
        const int w = 3 + static_cast<int>(rng() % 12), h = 3 + static_cast<int>(rng() % 12);
        std::vector<std::string> rows(static_cast<std::size_t>(h),
                                      std::string(static_cast<std::size_t>(w), '.'));
        for (auto& r : rows)
            for (auto& ch : r)
                if (rng() % 100 < 28) ch = '#';
        const std::vector<Cell> passable = Passable(rows);
        if (passable.size() < 2) continue;
        const Cell start = passable[rng() % passable.size()];
        const Cell target = passable[rng() % passable.size()];
        const std::vector<Cell> path = Route(passable, start, target);
        const int d = Distance(rows, start, target);
        if (d < 0) {
            EXPECT_TRUE(path.empty()) << "unreachable target got a route";
            ++unreachable;
            continue;
        }
        ASSERT_FALSE(path.empty()) << "a reachable target got no route";
        ++found;
        ASSERT_EQ(static_cast<int>(path.size()), d + 2);
        EXPECT_EQ(path.front(), start);
        EXPECT_EQ(path[path.size() - 1], target);
        EXPECT_EQ(path[path.size() - 2], target);
        for (std::size_t i = 0; i + 2 < path.size(); ++i) {
            const int step = std::abs(path[i].x - path[i + 1].x) + std::abs(path[i].y - path[i + 1].y);
            EXPECT_EQ(step, 1) << "route " << Show(path);
        }
    }
    EXPECT_GT(found, 100);
    EXPECT_GT(unreachable, 5);
}

// The flood written the plain way, straight from the rules: waves as lists, the prices in a std::map, a
// linear search of the passable list, the walk back over the four neighbours. Returns the route and fills
// the price map in recording order.
std::vector<Cell> PlainRoute(const std::vector<Cell>& passable, Cell start, Cell target,
                             std::vector<std::pair<Cell, int>>& prices) {
    auto key = [](Cell c) { return std::pair<int, int>(c.x, c.y); };
    auto isPassable = [&](Cell c) {
        return std::find(passable.begin(), passable.end(), c) != passable.end();
    };
    auto around = [](Cell c) {
        return std::vector<Cell>{{c.x, c.y + 1}, {c.x, c.y - 1}, {c.x - 1, c.y}, {c.x + 1, c.y}};
    };
    std::map<std::pair<int, int>, int> checked;
    prices.clear();
    std::vector<Cell> route;
    auto record = [&](Cell c, int price) {
        checked[key(c)] = price;
        prices.emplace_back(c, price);
    };
    record(start, 0);
    std::vector<Cell> wave{start};
    int price = 0;
    while (!wave.empty()) {
        ++price;
        std::vector<Cell> next;
        for (const Cell& c : wave) {
            if (c == target) {
                Cell current = c;
                for (int p = price; p >= 0; --p) {
                    route.push_back(current);
                    if (p == 0) break;
                    for (const Cell& n : around(current)) {
                        const auto it = checked.find(key(n));
                        if (it != checked.end() && it->second == p - 1) current = n;
                    }
                }
                std::reverse(route.begin(), route.end());
                break;
            }
            for (const Cell& n : around(c))
                if (isPassable(n) && !checked.count(key(n))) {
                    record(n, price);
                    next.push_back(n);
                }
        }
        wave = next;
    }
    return route;
}

TEST(BotPath, RoutesAndPricesMatchThePlainFloodOnRandomBoards) {
    // Every target of every board, the start on a passable cell, on one that is not (its own trail) and
    // off the board, on a grid and on a hash: the fast search gives the same route and the same price map as
    // the plain one.
    std::mt19937 rng(777);
    BotPathSearch search;
    std::vector<Cell> path;
    std::vector<std::pair<Cell, int>> plainPrices;
    int compared = 0;
    for (int round = 0; round < 60; ++round) {
        const int w = 2 + static_cast<int>(rng() % 9), h = 2 + static_cast<int>(rng() % 9);
        std::vector<std::string> rows(static_cast<std::size_t>(h),
                                      std::string(static_cast<std::size_t>(w), '.'));
        for (auto& r : rows)
            for (auto& ch : r)
                if (rng() % 100 < 25) ch = '#';
        std::vector<Cell> passable = Passable(rows);
        if (passable.empty()) continue;
        // Every other board gets a passable cell far away, which makes the cell index a hash.
        if (round % 2) passable.emplace_back(100000 + round, -70000);
        search.SetFreeCells(passable);
        const Cell starts[] = {passable[rng() % passable.size()],
                               Cell(static_cast<int>(rng() % static_cast<unsigned>(w)),
                                    static_cast<int>(rng() % static_cast<unsigned>(h))),
                               Cell(-50, 3)};
        for (const Cell start : starts)
            for (int x = -1; x <= w; ++x)
                for (int y = -1; y <= h; ++y) {
                    const Cell target(x, y);
                    const std::vector<Cell> plain = PlainRoute(passable, start, target, plainPrices);
                    const bool found = search.FindPath(start, target, path);
                    ASSERT_EQ(found, !plain.empty());
                    ASSERT_EQ(Show(path), Show(plain)) << "round " << round;
                    std::vector<std::pair<Cell, int>> got;
                    for (const auto& e : search.PriceMap()) got.emplace_back(e.key, e.value);
                    ASSERT_EQ(got, plainPrices) << "round " << round;
                    ++compared;
                }
    }
    EXPECT_GT(compared, 5000);
}

TEST(BotPath, LargeBoardCrossesCorner) {
    // 250 x 250, all passable: corner to next-to-opposite corner along the walk-back preferences.
    std::vector<Cell> passable;
    for (int x = 0; x < 250; ++x)
        for (int y = 0; y < 250; ++y) passable.emplace_back(x, y);
    const std::vector<Cell> path = Route(passable, {0, 0}, {249, 248});
    ASSERT_EQ(path.size(), 249u + 248u + 2u);
    // Walking back, the neighbour at -x (tested after -y) wins, so the walk runs along x first; read
    // forwards, the route climbs y to 248 and then runs along x.
    EXPECT_EQ(path[1], Cell(0, 1));
    EXPECT_EQ(path[248], Cell(0, 248));
    EXPECT_EQ(path[249], Cell(1, 248));
}

}  // namespace
}  // namespace fc
