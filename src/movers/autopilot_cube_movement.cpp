// The autopilot's mover: follows the planner's routes by writing MovementVector, and asks for a new route
// when one is done, cut short or no longer safe.
//
// What it must do, in every frame tick while the cube has control:
// - know the cell the next step starts from: the tile the cube is on or heading for (its `LastBlock`), so
//   a direction written during a step is the one for the step after it, as a player's would be;
// - when that cell is the next cell of the route, move on along the route; point the steering vector from
//   that cell to the next route cell;
// - plan afresh when the route is done and the cube rests on its cell (after the capture of its trail has
//   run: while its own trail is still on the board and it stands on its own ground, it waits up to three
//   frames), when the next route cell can no longer be entered (a hole, rival ground or trail, its own
//   trail, a cell another mover holds), when the cube went elsewhere than the route says, after a stun,
//   every 30 frames while it has no route, and when it has not entered the next route cell for two steps'
//   time;
// - draw the planner's tie-break from the engine's seeded random source, so the same seed plays the same.
// It never steps the cube itself and changes no rule: stepping, blocking, stuns and captures are the base's.
//
// Assumptions: the painter has stored itself in `TriggerPainter` by the first frame tick; `Field::Instance`
// is the scene's board and `Game::Instance` the match with both movers registered.
//
// Trace: every plan writes an "autopilot_plan" event: the kind of route, the cell it starts from, the empty
// tiles it paints, the tiles the capture should fill and the route as x, y pairs.
#include "movers/autopilot_cube_movement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/field.h"
#include "bonuses/bonus_pick.h"
#include "match/game.h"
#include "movers/trigger_painter.h"

namespace fc {

namespace {
constexpr int kWaitForCapture = 3;  // frames at the end of a route for the trail's capture to run
constexpr int kRetryFrames = 30;    // frames between attempts while there is no route
}  // namespace

float AutopilotCubeMovement::StuckSeconds() const {
    // Two steps' time without entering the next route cell.
    return 2.0f / std::max(cubeSpeed, 0.05f) + 0.5f;
}

Cell AutopilotCubeMovement::StepCell() const {
    if (const BlockT* b = LastBlock()) return b->CurrentCell;
    return CellPosition();
}

bool AutopilotCubeMovement::AtRest() const {
    const engine::Vec3 p = transform().position();
    const Cell c = CellPosition();
    return std::fabs(p.x - static_cast<float>(c.x)) < 1e-4f &&
           std::fabs(p.z - static_cast<float>(c.y)) < 1e-4f && c == StepCell();
}

bool AutopilotCubeMovement::Enterable(Cell c) const {
    const BlockT* tile = Field::Instance ? Field::Instance->ReturnBlock(c) : nullptr;
    if (!tile) return false;
    if (tile->PlayerOnWay && tile->PlayerOnWay.Get() != this) return false;
    const BlockState s = tile->CurrentState();
    return s == BlockState::Empty || s == BlockT::BlockPlayerSwitch(TriggerPainter->PaintTo);
}

void AutopilotCubeMovement::FillBoard(Cell from) {
    const Field& field = *Field::Instance;
    const BlockState trail = TriggerPainter->PaintTo;
    const BlockState own = BlockT::BlockPlayerSwitch(trail);
    const BlockState rivalTrail = BlockT::BlockTeamSwitch(trail);
    const BlockState rival = BlockT::BlockPlayerSwitch(rivalTrail);
    std::int32_t x0 = std::numeric_limits<std::int32_t>::max(), y0 = x0;
    std::int32_t x1 = std::numeric_limits<std::int32_t>::min(), y1 = x1;
    for (const auto& e : field.blocks) {
        if (!e.value) continue;
        x0 = std::min(x0, e.key.x);
        y0 = std::min(y0, e.key.y);
        x1 = std::max(x1, e.key.x);
        y1 = std::max(y1, e.key.y);
    }
    if (x0 > x1) {
        board_.Reset(from.x, from.y, 0, 0);
        return;
    }
    board_.Reset(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    for (const auto& e : field.blocks) {
        const BlockT* tile = e.value.Get();
        if (!tile) continue;
        const BlockState s = tile->CurrentState();
        PlanCell v = PlanCell::None;
        if (s == BlockState::Empty)
            v = PlanCell::Empty;
        else if (s == own)
            v = PlanCell::Own;
        else if (s == trail)
            v = PlanCell::OwnTrail;
        else if (s == rival)
            v = PlanCell::Rival;
        else if (s == rivalTrail)
            v = PlanCell::RivalTrail;
        board_.Set(e.key, v);
        const auto i = static_cast<std::size_t>(board_.Index(e.key));
        if (tile->ContainBonus) board_.pickup[i] = 0;
        if (tile->PlayerOnWay && tile->PlayerOnWay.Get() != this) board_.occupied[i] = 1;
    }
    for (BonusPick* p : engine::Current().FindObjectsOfType<BonusPick>()) {
        const Cell c = BlockT::RoundVector3ToCell(p->transform().position());
        if (!board_.Inside(c)) continue;
        const auto i = static_cast<std::size_t>(board_.Index(c));
        const bool idle = p->CurrentState() == BlockState::Empty;
        board_.pickup[i] = static_cast<std::int8_t>(
            std::max<int>(board_.pickup[i], idle ? std::clamp(p->ClearCount, 1, 6) : 0));
    }
    board_.me = from;
    board_.rival.reset();
    if (Game::Instance) {
        for (const auto& [mover, state] : Game::Instance->players) {
            CubeMovement* m = mover.Get();
            if (m && m != this && state == rivalTrail) {
                board_.rival = m->CellPosition();
                break;
            }
        }
    }
    board_.trailStuns = !BlockT::InstantPaint;
}

void AutopilotCubeMovement::Replan(Cell from) {
    FillBoard(from);
    const auto tieBreak = static_cast<std::uint32_t>(engine::Rand().Range(0, 1 << 30));
    plan_ = planner_.Plan(board_, tieBreak);
    ++plans_;
    planned_ = true;
    route_ = plan_.route;
    next_ = 0;
    from_ = from;
    idle_ = 0;
    stuck_ = 0;
    waited_ = 0;
    if (engine::TraceOn()) {
        engine::Emit("autopilot_plan", {{"kind", PlanKindName(plan_.kind)},
                                        {"x", from.x},
                                        {"y", from.y},
                                        {"trail", plan_.trail},
                                        {"fill", plan_.fill},
                                        {"path", FlatCells(route_)}});
    }
}

void AutopilotCubeMovement::Update() {
    if (!Control() || !TriggerPainter || !Field::Instance) return;
    if (CantMove()) {
        // Stunned: the route is void; the cube stands on its safe cell until the cool-down ends.
        route_.clear();
        next_ = 0;
        planned_ = false;
        return;
    }
    const Cell at = StepCell();
    if (next_ < route_.size() && at == route_[next_]) {
        from_ = at;
        ++next_;
        stuck_ = 0;
    } else if (planned_ && at != from_) {
        Replan(at);  // the cube went somewhere the route did not say
    }

    if (next_ >= route_.size()) {
        if (!AtRest()) return;
        const BlockState own = BlockT::BlockPlayerSwitch(TriggerPainter->PaintTo);
        const BlockT* here = Field::Instance->ReturnBlock(at);
        const bool onOwn = here && here->CurrentState() == own;
        if (onOwn && waited_ < kWaitForCapture &&
            Field::Instance->ReturnSpecificBlocks(TriggerPainter->PaintTo).Count() > 0) {
            ++waited_;
            return;
        }
        if (!planned_ || !route_.empty() || idle_++ % kRetryFrames == 0) Replan(at);
        if (next_ >= route_.size()) return;
    } else if (!Enterable(route_[next_]) || (stuck_ += engine::DeltaTime()) > StuckSeconds()) {
        Replan(at);
        if (next_ >= route_.size()) return;
    }
    const Cell to = route_[next_];
    MovementVector = {static_cast<float>(to.x - at.x), static_cast<float>(to.y - at.y)};
}

}  // namespace fc
