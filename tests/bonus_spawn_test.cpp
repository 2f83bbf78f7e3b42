// Pickups during a level: the board's spawning (one pickup per side on a random solid tile, never on the
// side's last one, none for a side with fewer than two), the timed schedule (6, 14, 24, 36, 50 s), a level
// that had no pickup when it started keeping its rule after spawns, the two concession rules of a level with
// pickups, and the scene: pickups authored in level files and on the generated board come alive, a level
// opts in to timed spawning, and a cube that collects a pickup in a real game sends runners that clear the
// rival's tiles.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "bonuses/bonus_pick.h"
#include "bonuses/bonus_runner.h"
#include "fixture.h"
#include "scene/bonus_content.h"
#include "session_fixture.h"

namespace {

using fc::BlockState;
using fixture::kDt;
using fixture::World;

constexpr BlockState T1 = BlockState::Player1Painting;
constexpr BlockState T2 = BlockState::Player2Painting;

std::string CellText(fc::Cell c) {
    return "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
}

// The cells of the live pickups, in creation order.
std::vector<std::string> PickupCells(engine::Engine& e) {
    std::vector<std::string> out;
    for (fc::BonusPick* p : e.FindObjectsOfType<fc::BonusPick>())
        out.push_back(CellText(fc::BlockT::RoundVector3ToCell(p->transform().position())));
    return out;
}

double TimeOf(const std::string& traceLine) {
    const std::size_t at = traceLine.find("\"time\":");
    return at == std::string::npos ? -1 : std::stod(traceLine.substr(at + 7));
}

// --- spawning -------------------------------------------------------------------------------------------

TEST(Spawn, OnePerSideOnARandomSolidTileButNeverTheLast) {
    struct Case {
        const char* name;
        const char* row;
        std::set<std::string> allowed;  // every cell a spawn may use; all of them must show up over the seeds
    };
    const std::vector<Case> cases = {
        {"one tile each: nothing", "b..r", {}},
        {"two tiles each: always the first", "bb.rr", {"(0,0)", "(3,0)"}},
        {"four and three tiles: never the last", "bbbb.rrr", {"(0,0)", "(1,0)", "(2,0)", "(5,0)", "(6,0)"}},
        {"side 2 alone", "...rr", {"(3,0)"}},
    };
    for (const Case& c : cases) {
        std::set<std::string> seen;
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            World w(World::Options{true, seed});
            w.Board(c.row);
            w.field->bonus = scene::PickupTemplate();
            w.Settle();
            w.field->SpawnBonusForPlayers();
            const std::vector<std::string> cells = PickupCells(w.engine);
            EXPECT_LE(cells.size(), 2u) << c.name;
            for (const std::string& cell : cells) {
                EXPECT_TRUE(c.allowed.count(cell)) << c.name << ": " << cell;
                seen.insert(cell);
            }
            // One per side with at least two solid tiles, side 1 first.
            const auto spawns = w.Events("bonus_spawn");
            ASSERT_EQ(spawns.size(), cells.size()) << c.name;
            if (spawns.size() == 2) {
                EXPECT_NE(spawns[0].find("\"state\":1"), std::string::npos);
                EXPECT_NE(spawns[1].find("\"state\":2"), std::string::npos);
            }
        }
        EXPECT_EQ(seen, c.allowed) << c.name;
    }
}

TEST(Spawn, SpawnedPickupsBindLikeOthersAndTheNewerTakesTheTileOver) {
    World w;
    w.Board("bb.rr");
    fc::BonusPick& older =
        *w.engine.Instantiate(*scene::PickupTemplate(), {0, 0, 0}, {0, 0, 0}).GetComponent<fc::BonusPick>();
    w.field->bonus = scene::PickupTemplate();
    w.Settle();
    ASSERT_EQ(w.At(0, 0)->ContainBonus.Get(), &older);
    w.field->SpawnBonusForPlayers();  // two solid tiles each: the first, (0, 0) and (3, 0)
    w.Run(3);
    const auto picks = w.engine.FindObjectsOfType<fc::BonusPick>();
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(w.At(0, 0)->ContainBonus.Get(), picks[1]) << "the newer pickup on the same tile";
    EXPECT_EQ(w.At(3, 0)->ContainBonus.Get(), picks[2]);
    EXPECT_EQ(picks[2]->transform().eulerAngles(), (engine::Vec3{0, 0, 0})) << "copied with no rotation";
    EXPECT_TRUE(picks[2]->humanRun);
}

TEST(Spawn, TheTimedRoutineSpawnsAt6_14_24_36_50Seconds) {
    World w;
    w.Board("bbbbbbbbbbbb....rrrrrrrrrrrr");
    w.field->bonus = scene::PickupTemplate();
    w.Settle();
    w.field->StartRoutine(w.field->SpawnBonusRoutine());
    const double start = w.engine.Time();
    w.Run(static_cast<int>(52.0f / kDt));
    const auto spawns = w.Events("bonus_spawn");
    ASSERT_EQ(spawns.size(), 10u);
    const double expected[5] = {6, 14, 24, 36, 50};
    for (int i = 0; i < 5; ++i) {
        for (int side = 0; side < 2; ++side) {
            const double t = TimeOf(spawns[static_cast<std::size_t>(2 * i + side)]) - start;
            EXPECT_GE(t, expected[i] - 1e-4) << "spawn " << i;
            // Each wait ends in the first frame at or after its time, so a spawn is late by less than one
            // frame per wait so far.
            EXPECT_LT(t, expected[i] + (i + 1) * kDt + 1e-4) << "spawn " << i;
        }
    }
}

// --- BonusFight and the concession rules with pickups ---------------------------------------------------

// A 10 x 10 board from ten rows, both movers registered, the real pickups placed before the start.
struct ConcedeWorld : World {
    ConcedeWorld(const std::vector<std::string>& rows, fc::Cell player, fc::Cell bot,
                 const std::vector<fc::Cell>& pickups) {
        std::string picture;
        for (const auto& r : rows) picture += r + "\n";
        Board(picture);
        AddMover(T1, static_cast<float>(player.x), static_cast<float>(player.y));
        AddMover(T2, static_cast<float>(bot.x), static_cast<float>(bot.y));
        for (const fc::Cell& c : pickups)
            engine.Instantiate(*scene::PickupTemplate(),
                               {static_cast<float>(c.x), 0, static_cast<float>(c.y)}, {0, 0, 0});
        Settle();
    }
    // Closes a (trail-less) check for side 1 and reports which sides were conceded for.
    std::string Concessions() {
        field->CheckForPainted(T1, false, false, true);
        std::string s;
        for (const std::string& l : Events("concede"))
            s += l.find("\"state\":1") != std::string::npos ? "side 1;" : "side 2;";
        return s;
    }
};

// Side 1 holds columns 0 to 4 and five more tiles (55 of 100); side 2 holds (9, 9) only.
const std::vector<std::string> kSide2BelowHalf = {
    "bbbbb....r", "bbbbb.....", "bbbbb.....", "bbbbb.....", "bbbbb.....",
    "bbbbbb....", "bbbbbb....", "bbbbbb....", "bbbbbb....", "bbbbbb....",
};
// Side 2 walled in on (9, 9) and (9, 8) by side 1's tiles; the rest of the board empty.
const std::vector<std::string> kSide2WalledIn = {
    "b.......br", "........br", ".........b", "..........", "..........",
    "..........", "..........", "..........", "..........", "..........",
};

TEST(Concede, WithPickupsAMoverThatCannotReachHalfTheBoardIsConcededForEvenIfNotWalledIn) {
    ConcedeWorld w(kSide2BelowHalf, {0, 9}, {9, 9}, {{0, 0}});
    ASSERT_TRUE(w.field->BonusFight);
    EXPECT_EQ(w.Concessions(), "side 2;");
    w.Run(70);
    // One second later every empty tile is side 1's.
    EXPECT_EQ(w.field->ReturnEmptyCells().Count(), 0u);
}

TEST(Concede, WithPickupsAMoverWhoseAreaHoldsAPickupIsNeverConcededFor) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        fc::Cell pickup;
    };
    const std::vector<Case> cases = {
        {"below half, a pickup on an empty tile it can reach", kSide2BelowHalf, {8, 8}},
        {"below half, a pickup on its own tile", kSide2BelowHalf, {9, 9}},
        {"walled in, a pickup on its own tile", kSide2WalledIn, {9, 8}},
    };
    for (const Case& c : cases) {
        ConcedeWorld w(c.rows, {0, 9}, {9, 9}, {c.pickup});
        ASSERT_TRUE(w.field->BonusFight) << c.name;
        EXPECT_EQ(w.Concessions(), "") << c.name;
        w.Run(70);
        EXPECT_GT(w.field->ReturnEmptyCells().Count(), 0u) << c.name;
    }
    // The same walled-in side with the pickup out of its reach is conceded for.
    ConcedeWorld w(kSide2WalledIn, {0, 9}, {9, 9}, {{0, 0}});
    EXPECT_EQ(w.Concessions(), "side 2;");
}

TEST(Concede, ALevelThatStartedWithoutPickupsKeepsItsRuleAfterSpawns) {
    // Side 2 holds exactly two tiles, walled in: a spawn puts its pickup on the first, (9, 8), in its area.
    ConcedeWorld w(kSide2WalledIn, {0, 9}, {9, 9}, {});
    ASSERT_FALSE(w.field->BonusFight);
    w.field->bonus = scene::PickupTemplate();
    w.field->SpawnBonusForPlayers();
    w.Run(3);
    ASSERT_TRUE(w.At(9, 8)->ContainBonus);
    EXPECT_FALSE(w.field->BonusFight) << "spawning never changes the rule";
    // Without the pickup rule a walled-in side is conceded for, pickup or not.
    EXPECT_EQ(w.Concessions(), "side 2;");
}

// --- in the game ----------------------------------------------------------------------------------------

TEST(PickupScene, AuthoredPickupsComeAliveAndBindToTheirTiles) {
    testing_support::GameWorld g({
        "name: Dice\n"
        "pickup: 3 1\n"
        "grid:\n"
        "....r2\n"
        "..*...\n"
        "1b....\n"
        "end\n",
    });
    g.Start();
    g.Frames(6);
    const auto picks = g.E().FindObjectsOfType<fc::BonusPick>();
    ASSERT_EQ(picks.size(), 2u);
    ASSERT_TRUE(fc::Field::Instance);
    EXPECT_TRUE(fc::Field::Instance->BonusFight);
    for (fc::BonusPick* p : picks) {
        ASSERT_TRUE(p->myBlock);
        EXPECT_EQ(p->myBlock->ContainBonus.Get(), p);
        EXPECT_TRUE(p->humanRun);
        EXPECT_TRUE(p->col);
        EXPECT_EQ(p->meshRenderer->mesh, "die");
    }
    EXPECT_EQ(CellText(picks[0]->myBlock->CurrentCell), "(2,1)");
    EXPECT_EQ(CellText(picks[1]->myBlock->CurrentCell), "(3,1)");
    EXPECT_TRUE(fc::Field::Instance->bonus) << "the board has its pickup template for spawning";
}

TEST(PickupScene, TheGeneratedBoardDropsLivePickups) {
    bool found = false;
    for (std::uint64_t seed = 1; seed <= 10 && !found; ++seed) {
        testing_support::GameWorld g({"name: Gen\ngenerate: 10 10\nplayer: 1 1\nbot: 8 8\n"});
        scene::SessionOptions o;
        o.seed = seed;
        g.Start(o);
        g.Frames(8);
        const auto picks = g.E().FindObjectsOfType<fc::BonusPick>();
        if (picks.empty()) continue;
        found = true;
        EXPECT_TRUE(fc::Field::Instance->BonusFight);
        for (fc::BonusPick* p : picks) {
            ASSERT_TRUE(p->myBlock) << "seed " << seed;
            EXPECT_EQ(p->myBlock->ContainBonus.Get(), p);
        }
    }
    EXPECT_TRUE(found) << "ten generated boards without a single pickup";
}

TEST(PickupScene, ALevelOptsInToTimedSpawning) {
    for (const bool on : {true, false}) {
        std::string level = testing_support::kSmallLevel;
        if (on) level = "bonus_spawning: on\n" + level;
        testing_support::GameWorld g({level});
        g.Start();
        engine::MemoryTrace trace;
        g.session->SetTrace(&trace);
        g.Frames(static_cast<int>(6.5f / kDt));
        int spawns = 0;
        for (const auto& l : trace.lines) spawns += l.find("\"event\":\"bonus_spawn\"") != std::string::npos;
        g.session->SetTrace(nullptr);
        // Six seconds after the level was chosen, one pickup on each side's ground (both have three tiles).
        EXPECT_EQ(spawns, on ? 2 : 0) << (on ? "on" : "off");
        EXPECT_EQ(g.E().FindObjectsOfType<fc::BonusPick>().size(), on ? 2u : 0u);
        EXPECT_FALSE(fc::Field::Instance->BonusFight) << "the level had no pickup when it started";
    }
}

TEST(PickupScene, CollectingAPickupInAGameSendsRunnersThatClearRivalTiles) {
    testing_support::GameWorld g({
        "name: Grab\n"
        "grid:\n"
        "..........rr\n"
        "..........r2\n"
        "............\n"
        "1*..........\n"
        "end\n",
    });
    g.Start();
    engine::MemoryTrace trace;
    g.session->SetTrace(&trace);
    g.Frames(5);
    g.Joystick({1, 0});  // the match starts and the cube slides right, over the pickup
    auto count = [&](const char* event) {
        int n = 0;
        for (const auto& l : trace.lines)
            n += l.find(std::string("\"event\":\"") + event + "\"") != std::string::npos;
        return n;
    };
    for (int i = 0; i < 60 && count("bonus_collect") == 0; ++i) g.Frames(1);
    ASSERT_EQ(count("bonus_collect"), 1);
    std::string collect;
    for (const auto& l : trace.lines)
        if (l.find("\"event\":\"bonus_collect\"") != std::string::npos) collect = l;
    EXPECT_NE(collect.find("\"who\":3"), std::string::npos) << collect;
    const std::size_t r = collect.find("\"runners\":");
    ASSERT_NE(r, std::string::npos);
    const int runners = std::stoi(collect.substr(r + 10));
    EXPECT_GE(runners, 1);
    // Each runner walks to a red tile and clears it.
    for (int i = 0; i < 10 * 60 && count("runner_arrive") < runners; ++i) g.Frames(1);
    EXPECT_EQ(count("runner_arrive"), runners);
    g.session->SetTrace(nullptr);
}

}  // namespace
