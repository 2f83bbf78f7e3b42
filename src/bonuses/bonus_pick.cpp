// A dice pickup.
//
// What it must do: two frames after its first frame bind the tile under it (and mark that tile as holding
// it), show a random face 1 to 6 (`ClearCount`, the runners of the next collection) and start the state
// watch. When a painter touches it while idle and the level goes on, release `ClearCount` runners, one per
// qualifying rival tile, the nearest first; take the collector's solid state for itself and its tile; roll
// to a new number while hopping; switch its collider off for `coolDownTimer` seconds and then become idle
// and `Empty` again (its tile too). Every 5 seconds the state watch forces the tile back to the pickup's own
// state if anything changed it.
//
// Which tiles receive runners, for a collector whose trail state is P (solid state S = P's ground):
//     tile state            InstantPaint off   InstantPaint on
//     Empty                 no                 no
//     S (collector's own)   no                 no
//     P (collector's trail) no                 no
//     rival's solid         yes                yes
//     rival's trail         no                 yes
// and never a tile that holds a pickup, one already picked by this collection or one a runner is heading
// for (`StickManOnWay`).
//
// Assumptions: the board registers its tiles before the pickup binds (a tile registers one frame after
// its first frame, the pickup binds two frames after its own). The authored parts may be missing in a bare
// pickup (tests, tools): without a collider, renderer, die body or runner template the corresponding step
// is skipped; a pickup on a cell without a tile has no `myBlock` and never touches any tile. `Game`,
// `Field` and `SoundManager` may be absent: no game means the level has not ended; no board means no
// qualifying tile.
//
// Algorithm and data: each `ClearOne` scans the whole registry (`ReturnInverseBlockedCells`, registration
// order) keeping the strictly nearest qualifying tile, so ties go to the earlier-registered tile; `picked`
// is a short list (at most six) searched linearly. The roll, the hop, the cool-down and the state watch are
// routines of the pickup; the roll and the hop keep their handles so a new collection replaces them.
#include "bonuses/bonus_pick.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "board/field.h"
#include "bonuses/bonus_runner.h"
#include "match/game.h"
#include "services/sound_manager.h"

namespace fc {

namespace {

bool IsTrail(BlockState s) {
    return s == BlockState::Player1Painting || s == BlockState::Player2Painting;
}

// A copy of the renderer's material in another colour (materials are shared between renderers).
void Recolour(engine::MeshRenderer& r, engine::Color c, const char* fallbackName) {
    engine::Material m = r.material ? *r.material : engine::Material{fallbackName, c};
    m.color = c;
    r.material = std::make_shared<const engine::Material>(std::move(m));
}

}  // namespace

engine::Vec3 BonusPick::ReturnSide(int side) {
    switch (side) {
        case 1:
            return {0, 0, 0};
        case 2:
            return {90, 0, 0};
        case 3:
            return {0, 90, 0};
        case 4:
            return {0, -90, 0};
        case 5:
            return {-90, 0, 0};
        case 6:
            return {0, 180, 0};
        default:
            return {0, 0, 0};
    }
}

void BonusPick::CurrentState(BlockState value) {
    currentState = value;
    if (engine::MeshRenderer* r = meshRenderer.Get())
        Recolour(*r, BlockT::ReturnBlockColor(BlockT::BlockPlayerSwitch(value)), "die");
    if (BlockT* tile = myBlock.Get()) tile->CurrentState(value);
}

Cell BonusPick::PickupCell() const {
    return BlockT::RoundVector3ToCell(transform().position());
}

// --- first frame ----------------------------------------------------------------------------------------

void BonusPick::Awake() {
    col = GetComponent<engine::BoxCollider>();
}

void BonusPick::Start() {
    StartRoutine(FirstFrame());
}

engine::Routine BonusPick::FirstFrame() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    const Cell cell = PickupCell();
    if (Field::Instance) {
        if (BlockT* tile = Field::Instance->ReturnBlock(cell)) {
            myBlock = tile;
            tile->ContainBonus = this;
        }
    }
    PickSide(true);
    StartRoutine(CheckingCubeState());
    if (engine::TraceOn())
        engine::Emit(
            "bonus_bind",
            {{"x", cell.x}, {"y", cell.y}, {"tile", static_cast<bool>(myBlock)}, {"shown", ClearCount}});
}

// --- the collection -------------------------------------------------------------------------------------

void BonusPick::ClearPickUp(BlockState playerState) {
    if ((Game::Instance && Game::Instance->GameEnded) || currentState != BlockState::Empty) return;
    const int shown = ClearCount;
    if (SoundManager::Instance)
        SoundManager::Instance->PlaySound(SoundName::BonusMans, gameObject(), false, false);
    picked.clear();
    released_ = 0;
    for (int i = 0; i < ClearCount; ++i) ClearOne(playerState);
    if (cooldownRoutine) StopRoutine(cooldownRoutine);
    cooldownRoutine = StartRoutine(CoolDown());
    CurrentState(BlockT::BlockPlayerSwitch(playerState));
    PickSide(false);
    if (engine::TraceOn()) {
        const Cell cell = PickupCell();
        std::vector<std::int64_t> targets;
        for (const engine::Ref<BlockT>& t : picked) {
            if (!t) continue;
            targets.push_back(t->CurrentCell.x);
            targets.push_back(t->CurrentCell.y);
        }
        engine::Emit("bonus_collect", {{"x", cell.x},
                                       {"y", cell.y},
                                       {"who", static_cast<int>(playerState)},
                                       {"shown", shown},
                                       {"runners", released_},
                                       {"targets", std::move(targets)},
                                       {"next", ClearCount}});
    }
}

void BonusPick::ClearOne(BlockState playerState) {
    const BlockState ownSolid = BlockT::BlockPlayerSwitch(playerState);
    const engine::Vec3 here = transform().position();
    BlockT* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    if (Field::Instance) {
        const Field::BlockMap all = Field::Instance->ReturnInverseBlockedCells(playerState);
        for (const Field::BlockMap::Entry& e : all) {
            BlockT* tile = e.value.Get();
            if (!tile) continue;
            const BlockState s = tile->CurrentState();
            if (s == BlockState::Empty) continue;
            if (IsTrail(s) && (s == playerState || !BlockT::InstantPaint)) continue;
            if (s == ownSolid) continue;
            const float d = (tile->transform().position() - here).Length();
            if (!(d < bestDistance)) continue;
            const bool inPicked = std::any_of(picked.begin(), picked.end(),
                                              [tile](const engine::Ref<BlockT>& p) { return p == tile; });
            if (inPicked || tile->StickManOnWay) continue;
            if (!tile->ContainBonus) {
                best = tile;
                bestDistance = d;
            }
        }
    }
    if (!best) {
        engine::Log("ITS CLEAR");
        if (engine::TraceOn()) {
            const Cell cell = PickupCell();
            engine::Emit("its_clear", {{"x", cell.x}, {"y", cell.y}, {"who", static_cast<int>(playerState)}});
        }
        return;
    }
    if (!humanRun) {
        engine::LogError("BonusPick on '" + gameObject().name() + "': no runner template (humanRun)");
        picked.push_back(best);
        return;
    }
    engine::GameObject& copy = engine::Instantiate(*humanRun, here, {0, 0, 0});
    BonusHumanRun* runner = copy.GetComponentInChildren<BonusHumanRun>();
    if (!runner) {
        engine::LogError("BonusPick on '" + gameObject().name() + "': the runner template '" +
                         humanRun->name + "' has no BonusHumanRun");
        picked.push_back(best);
        return;
    }
    runner->targetBlock = best;
    runner->Stat(playerState);
    best->StickManOnWay = true;
    picked.push_back(best);
    ++released_;
}

engine::Routine BonusPick::CoolDown() {
    if (engine::BoxCollider* c = col.Get()) c->enabled = false;
    co_await engine::WaitForSeconds(coolDownTimer);
    CurrentState(BlockState::Empty);
    if (engine::BoxCollider* c = col.Get()) c->enabled = true;
    cooldownRoutine = {};
    if (engine::TraceOn()) {
        const Cell cell = PickupCell();
        engine::Emit("bonus_ready", {{"x", cell.x}, {"y", cell.y}, {"shown", ClearCount}});
    }
}

engine::Routine BonusPick::CheckingCubeState() {
    engine::WaitForSeconds wait(5.0f);
    for (;;) {
        co_await wait;
        BlockT* tile = myBlock.Get();
        if (tile && currentState != tile->CurrentState()) CurrentState(currentState);
    }
}

// --- the die --------------------------------------------------------------------------------------------

void BonusPick::PickSide(bool instant) {
    const int side = engine::Rand().Range(1, 7);
    ClearCount = side;
    if (instant) {
        if (engine::GameObject* die = cubeToRotate.Get())
            die->transform().SetLocalEulerAngles(ReturnSide(side));
        return;
    }
    if (RotateCT) StopRoutine(RotateCT);
    RotateCT = StartRoutine(RotateIE(side));
    if (DropUpCT) StopRoutine(DropUpCT);
    DropUpCT = StartRoutine(DropUpIE());
}

engine::Routine BonusPick::RotateIE(int side) {
    co_await engine::WaitForSeconds(0.5f);
    const engine::Vec3 end = ReturnSide(side) + engine::Vec3{-360, 0, 360};
    engine::GameObject* die = cubeToRotate.Get();
    const engine::Vec3 start = die ? die->transform().localEulerAngles() : end;
    float timer = 0;
    for (;;) {
        const float k = engine::Clamp01(rotateCurve.Evaluate(timer));
        if ((die = cubeToRotate.Get())) die->transform().SetLocalEulerAngles(start + (end - start) * k);
        co_await engine::NextFrame();
        timer += engine::DeltaTime() * 0.5f;
        if (timer >= 1) {
            if ((die = cubeToRotate.Get())) die->transform().SetLocalEulerAngles(end);
            RotateCT = {};
            co_return;
        }
    }
}

engine::Routine BonusPick::DropUpIE() {
    float timer = 0;
    for (;;) {
        if (engine::GameObject* die = cubeToRotate.Get())
            die->transform().SetLocalPosition({0, 0, 3 * upCurve.Evaluate(timer)});
        co_await engine::NextFrame();
        timer += engine::DeltaTime() / 3;
        if (timer >= 1) {
            DropUpCT = {};
            co_return;
        }
    }
}

}  // namespace fc
