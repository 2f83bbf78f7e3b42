// The score ledger. Points are kept per registered trail state in registration order (a vector of pairs:
// two keys at most). Every credit restarts one pending recalculation two frames later, so a capture of many
// tiles costs one recalculation; each recalculation restarts the half-second bar animation from the values
// drawn at that moment. While the match runs the shares are points / tiles on the board; after the stop,
// points / all points, so the void between the bars disappears.
#include "match/score_panel.h"

#include "board/block_t.h"
#include "board/field.h"
#include "match/game.h"
#include "services/main_singletone.h"
#include "services/singleton.h"

namespace fc {

const int* ScorePanel::Points(BlockState state) const {
    for (const auto& [key, points] : playersPoints)
        if (key == state) return &points;
    return nullptr;
}

int* ScorePanel::PointsMut(BlockState state) {
    return const_cast<int*>(Points(state));
}

void ScorePanel::Awake() {
    if (!KeepFirstInstance(Instance, *this)) return;
    engine::Transform& t = transform();
    if (t.childCount() > 2)
        if (auto* rect = t.GetChild(2).gameObject().GetComponent<engine::UIRect>()) MaxValue = rect->width();
}

void ScorePanel::Start() {
    StartRoutine(FirstFrame());
}

engine::Routine ScorePanel::FirstFrame() {
    co_await engine::EndOfFrame();
    co_await engine::EndOfFrame();
    if (Game::Instance) {
        Game::Instance->OnGameStop.AddListener(*this, [this] { StartRoutine(WaitAndRemove()); });
    }
    const int level = MainSingleTone::Instance ? MainSingleTone::Instance->CurrentLevel() : 0;
    if (levelText) levelText->text = "LEVEL " + std::to_string(level);
    if (Game::Instance)
        for (const auto& [mover, state] : Game::Instance->players)
            if (!Points(state)) playersPoints.emplace_back(state, 0);
    co_await engine::EndOfFrame();
    all = Field::Instance ? static_cast<int>(Field::Instance->ReturnAllBlocks().Count()) : 0;
    if (engine::TraceOn()) engine::Emit("ledger_count", {{"all", all}});
}

void ScorePanel::AddPoint(BlockState state, int add) {
    const std::string message = std::string("<color=teal>QvTr state") + BlockStateName(state) + " </color>-";
    if (add < 0) engine::Log(message);
    int* points = PointsMut(state);
    if (!points) return;
    if (add < 0) engine::Log(message);
    *points += add;
    if (WaitFramesAndCalculateCt) StopRoutine(WaitFramesAndCalculateCt);
    WaitFramesAndCalculateCt = StartRoutine(WaitFramesAndCalculateIE());
}

engine::Routine ScorePanel::WaitFramesAndCalculateIE() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    Calculate();
    WaitFramesAndCalculateCt = {};
}

namespace {
// A share of the board; the division by a zero denominator (no tiles, or no points at the stop) gives 0
// rather than a number that is not one.
float Share(const int* points, int denominator) {
    if (!points || denominator == 0) return 0;
    const float share = static_cast<float>(*points) / static_cast<float>(denominator);
    return share > 1 ? 0 : share;
}
}  // namespace

void ScorePanel::Calculate() {
    ++calculations;
    const float old1 = player1Score;
    const float old2 = player2Score;
    player1Score = Share(Points(BlockState::Player1Painting), all);
    player2Score = Share(Points(BlockState::Player2Painting), all);
    if (engine::TraceOn()) {
        const int* p1 = Points(BlockState::Player1Painting);
        const int* p2 = Points(BlockState::Player2Painting);
        engine::Emit("score", {{"player1", p1 ? *p1 : 0},
                               {"player2", p2 ? *p2 : 0},
                               {"all", all},
                               {"target1", player1Score},
                               {"target2", player2Score}});
    }
    if (setNewScoreCt) StopRoutine(setNewScoreCt);
    setNewScoreCt = StartRoutine(SetNewScoreIE(old1, old2));
}

engine::Routine ScorePanel::SetNewScoreIE(float player1OldScore, float player2OldScore) {
    const float new1 = player1Score;
    const float new2 = player2Score;
    float t = 0;
    for (;;) {
        const float k = engine::Clamp01(t);
        player1Score = engine::Lerp(player1OldScore, new1, k);
        player2Score = engine::Lerp(player2OldScore, new2, k);
        t += 2 * engine::DeltaTime();
        if (Player1Sc) SetWidth(*Player1Sc, player1Score * MaxValue);
        if (Player2Sc) SetWidth(*Player2Sc, player2Score * MaxValue);
        co_await engine::NextFrame();
        if (!(t < 1)) break;
    }
    setNewScoreCt = {};
}

void ScorePanel::RemoveVoid() {
    int sum = 0;
    for (const auto& [key, points] : playersPoints) sum += points;
    all = sum;
    Calculate();
}

engine::Routine ScorePanel::WaitAndRemove() {
    co_await engine::WaitForSeconds(0.1f);
    RemoveVoid();
    co_await engine::WaitForSeconds(0.1f);
    RemoveVoid();
}

void ScorePanel::SetSize(engine::UIRect& trans, engine::Vec2 newSize) {
    const engine::Vec2 old = trans.Size();
    const engine::Vec2 d = newSize - old;
    trans.offsetMin = trans.offsetMin - engine::Vec2(d.x * trans.pivot.x, d.y * trans.pivot.y);
    trans.offsetMax = trans.offsetMax + engine::Vec2(d.x * (1 - trans.pivot.x), d.y * (1 - trans.pivot.y));
}

void ScorePanel::SetWidth(engine::UIRect& trans, float newSize) {
    SetSize(trans, {newSize, trans.height()});
}

}  // namespace fc
