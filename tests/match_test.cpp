// The match controller in the real game scene: the start-up timeline frame by frame, the level pick by
// the saved number, the start on the joystick, the end with its result, the next level and the restart.
#include <gtest/gtest.h>

#include "board/block_t.h"
#include "movers/cube_movement.h"
#include "movers/trigger_painter.h"
#include "scene/level_settings.h"
#include "services/main_singletone.h"
#include "session_fixture.h"

namespace {

using fc::BlockState;
using fc::Game;
using testing_support::GameWorld;

TEST(StartupTest, TheChosenLevelIsOnTheBoardAndCountedByTheEndOfFrameThree) {
    GameWorld w;
    w.Start();
    w.Frames(1);
    // Frame 1: the painters registered their movers, the player's first.
    ASSERT_TRUE(Game::Instance);
    ASSERT_EQ(Game::Instance->players.size(), 2u);
    EXPECT_EQ(Game::Instance->players[0].second, BlockState::Player1Painting);
    EXPECT_EQ(Game::Instance->players[1].second, BlockState::Player2Painting);
    ASSERT_TRUE(fc::ScorePanel::Instance);
    EXPECT_TRUE(fc::ScorePanel::Instance->playersPoints.empty());
    w.Frames(1);
    // Frame 2: the level is picked, the movers are at their start, the ledger has its keys and label.
    EXPECT_EQ(fc::ScorePanel::Instance->playersPoints.size(), 2u);
    ASSERT_TRUE(fc::ScorePanel::Instance->levelText);
    EXPECT_EQ(fc::ScorePanel::Instance->levelText->text, "LEVEL 0");
    fc::CubeMovement& player = *Game::Instance->players[0].first;
    fc::CubeMovement& bot = *Game::Instance->players[1].first;
    EXPECT_EQ(player.CellPosition(), fc::Cell(0, 0));
    EXPECT_EQ(bot.CellPosition(), fc::Cell(3, 3));
    EXPECT_EQ(fc::Field::Instance->ReturnAllBlocks().Count(), 0u);
    w.Frames(1);
    // Frame 3: all 16 tiles registered and counted; each mover stands on its tile.
    EXPECT_EQ(fc::Field::Instance->ReturnAllBlocks().Count(), 16u);
    EXPECT_EQ(fc::ScorePanel::Instance->all, 16);
    ASSERT_NE(player.LastBlock(), nullptr);
    EXPECT_EQ(player.LastBlock()->CurrentCell, fc::Cell(0, 0));
    EXPECT_EQ(bot.LastBlock()->CurrentCell, fc::Cell(3, 3));
    EXPECT_FALSE(Game::Instance->GameStarted);
    EXPECT_TRUE(w.Logged("<color=teal>QvTr levels.childCount 1 </color>-"));
}

TEST(StartupTest, TheGeneratedDefaultBoardIsRegisteredByTheEndOfFrameThree) {
    GameWorld w({"name: Generated\ngenerate: 10 10\nplayer: 0 0\nbot: 9 9\n"});
    w.Start();
    w.Frames(3);
    EXPECT_EQ(fc::Field::Instance->ReturnAllBlocks().Count(), 100u);
    EXPECT_EQ(fc::ScorePanel::Instance->all, 100);
}

TEST(MatchTest, OnlyAJoystickPushLongerThanPointThreeStartsTheMatch) {
    GameWorld w;
    w.Start();
    w.Frames(5);
    w.Joystick({0.3f, 0});
    w.Frames(3);
    EXPECT_FALSE(Game::Instance->GameStarted);
    w.E().Input().horizontal = 1;  // keys alone never start it
    w.Frames(3);
    EXPECT_FALSE(Game::Instance->GameStarted);
    w.E().Input().horizontal = 0;
    w.Joystick({0.31f, 0});
    w.Frames(1);
    EXPECT_TRUE(Game::Instance->GameStarted);
    for (const auto& [mover, state] : Game::Instance->players) EXPECT_TRUE(mover->Control());
}

TEST(MatchTest, AJoystickHeldFromTheFirstFrameStartsTheMatchInFrameOne) {
    // The first frame tick comes before the level is chosen (frame 2): nothing else holds the start back.
    GameWorld w;
    w.Start();
    w.Joystick({0, 1});
    w.Frames(1);
    EXPECT_TRUE(Game::Instance->GameStarted);
    EXPECT_EQ(fc::Field::Instance->ReturnAllBlocks().Count(), 0u);
}

struct PickCase {
    int level;
    int child;
};

TEST(MatchTest, TheSavedLevelNumberPicksALevelObjectModuloTheirCount) {
    std::vector<std::string> texts;
    for (int i = 0; i < 5; ++i)
        texts.push_back("name: L" + std::to_string(i) + "\ngrid:\n..r2\n...r\nb...\n1b..\nend\n");
    for (const PickCase c : {PickCase{0, 0}, PickCase{4, 4}, PickCase{5, 0}, PickCase{12, 2}}) {
        GameWorld w(texts);
        scene::SessionOptions o;
        o.level = c.level;
        w.Start(o);
        w.Frames(2);
        const auto chosen = w.E().FindObjectsOfType<scene::LevelSettings>();
        ASSERT_EQ(chosen.size(), 1u) << "level " << c.level;
        EXPECT_EQ(chosen[0]->gameObject().name(), "L" + std::to_string(c.child)) << "level " << c.level;
        w.Frames(8);  // 0.1 s later the others are gone
        EXPECT_EQ(Game::Instance->levels->transform().childCount(), 1u);
    }
}

TEST(MatchTest, AWinShowsItsLabelSavesTheNextLevelAndReloadsTwoSecondsLater) {
    GameWorld w({testing_support::kSmallLevel, testing_support::kSmallLevel});
    w.Start();
    w.Frames(4);
    w.Joystick({0, 1});
    w.Frames(1);
    w.Joystick({0, 0});
    bool stopHeardWhileInControl = false;
    Game::Instance->OnGameStop.AddListener(
        *Game::Instance, [&] { stopHeardWhileInControl = Game::Instance->players[0].first->Control(); });
    Game::Instance->LevelEnded(true);
    Game::Instance->LevelEnded(false);  // ignored
    EXPECT_TRUE(stopHeardWhileInControl);
    EXPECT_TRUE(Game::Instance->GameEnded);
    EXPECT_FALSE(Game::Instance->GameStarted);
    for (const auto& [mover, state] : Game::Instance->players) EXPECT_FALSE(mover->Control());
    EXPECT_EQ(Game::Instance->winnerText->text, "Player win");
    EXPECT_TRUE(Game::Instance->winnerText->enabled);
    EXPECT_TRUE(Game::Instance->ConfettiOnWin->activeInHierarchy());
    EXPECT_EQ(w.LogCount("Player win"), 1);
    EXPECT_EQ(w.LogCount("Bot win"), 0);
    const auto loads = w.E().SceneLoads();
    w.Frames(119);
    EXPECT_EQ(w.E().SceneLoads(), loads);
    w.Frames(2);
    EXPECT_EQ(w.E().SceneLoads(), loads + 1);
    EXPECT_EQ(fc::MainSingleTone::Instance->CurrentLevel(), 1);
    // The new number is saved.
    engine::KeyValueStore saved(w.dataDir / "saves.json", [](const std::string&) {});
    EXPECT_EQ(
        std::get<std::int64_t>(saved.Load("Level", {{"CurrentLevel", std::int64_t{-1}}}).at("CurrentLevel")),
        1);
    w.Frames(3);
    EXPECT_EQ(fc::ScorePanel::Instance->levelText->text, "LEVEL 1");
}

TEST(MatchTest, ALossWaitsForTheRestartWhichKeepsTheLevel) {
    GameWorld w;
    w.Start();
    w.Frames(4);
    Game::Instance->LevelEnded(false);
    EXPECT_EQ(Game::Instance->winnerText->text, "Bot win");
    w.Frames(300);
    EXPECT_EQ(w.E().SceneLoads(), 1u);  // nothing moves on by itself
    Game::Instance->LevelRestart();
    w.Frames(1);
    EXPECT_EQ(w.E().SceneLoads(), 2u);
    EXPECT_EQ(fc::MainSingleTone::Instance->CurrentLevel(), 0);
    EXPECT_FALSE(Game::Instance->GameEnded);
}

TEST(MatchTest, StartAndStopAreReportedWithThePlayedLevel) {
    GameWorld w;
    scene::SessionOptions o;
    o.level = 3;
    w.Start(o);
    engine::MemoryTrace trace;
    w.session->SetTrace(&trace);
    w.Frames(4);
    w.Joystick({1, 0});
    w.Frames(1);
    Game::Instance->LevelEnded(true);
    w.session->SetTrace(nullptr);
    std::vector<std::string> analytics;
    for (const auto& line : trace.lines)
        if (line.find("\"event\":\"analytics\"") != std::string::npos &&
            line.find("\"events\"") != std::string::npos)
            analytics.push_back(line.substr(line.find("\"name\"")));
    ASSERT_EQ(analytics.size(), 2u);
    EXPECT_EQ(analytics[0], "\"name\":\"level_start\",\"params\":\"3\"}");
    EXPECT_EQ(analytics[1], "\"name\":\"level_finish\",\"params\":\"3\"}");
}

TEST(MatchTest, ChangeModeInvertsThePaintModeJustBeforeTheReloadAndTheModeLastsAcrossIt) {
    GameWorld w;
    w.Start();
    w.Frames(4);
    ASSERT_TRUE(fc::BlockT::InstantPaint);
    Game::Instance->ChangeMode();
    EXPECT_FALSE(fc::BlockT::InstantPaint);
    w.Frames(1);
    EXPECT_EQ(w.E().SceneLoads(), 2u);
    // The reloaded scene plays in the mode that was switched to, and switching again goes back.
    w.Frames(3);
    EXPECT_FALSE(fc::BlockT::InstantPaint);
    Game::Instance->ChangeMode();
    w.Frames(4);
    EXPECT_EQ(w.E().SceneLoads(), 3u);
    EXPECT_TRUE(fc::BlockT::InstantPaint);
}

// The mode a player chose is the mode of the next launch: a run that starts with the same data directory
// starts in it; the very first launch starts in instant paint.
TEST(MatchTest, ThePaintModeChosenIsRememberedForTheNextLaunch) {
    GameWorld w;
    struct Launch {
        bool switchTo;  // ChangeMode once if the mode is not this one
        bool startsIn;  // the mode the launch starts in
    };
    const Launch launches[] = {{false, true}, {false, false}, {false, false}, {true, false}, {true, true}};
    for (const Launch& l : launches) {
        fc::BlockT::InstantPaint = !l.startsIn;  // what an earlier run in this thread left: not what counts
        w.session.reset();
        w.Start();
        w.Frames(4);
        EXPECT_EQ(fc::BlockT::InstantPaint, l.startsIn);
        if (fc::BlockT::InstantPaint != l.switchTo) {
            Game::Instance->ChangeMode();
            w.Frames(2);
            EXPECT_EQ(fc::BlockT::InstantPaint, l.switchTo);
        }
        ASSERT_TRUE(w.E().Preferences());
        if (w.E().Preferences()->HasKey(fc::kPaintModePreference)) {
            EXPECT_EQ(w.E().Preferences()->GetInt(fc::kPaintModePreference, -1), l.switchTo ? 1 : 0);
        }
    }
}

}  // namespace
