// The bot's planner and route follower on top of the sliding cube.
//
// What it must do:
// - `Initalistion` (end of the first frame): take the board and start the planning routine.
// - Planning (`PickNewWay`): four frames of waiting, then, if the cube stands at x <= -10 (off the board,
//   kOffBoardX of board/rules.h), never plan at all. Otherwise forever: with a route in hand wait 0, 1 or 2
//   whole seconds and plan afresh (the failure count starts over); without one retry one frame later, 51
//   times, and from then on every 0 to 2 seconds plus one frame, until an attempt leaves a route.
// - An attempt (`PickNewRandomWay`): a random empty cell of the board as target; if that leaves no route,
//   the nearest idle pickup standing on the bot's own ground (`PickBonusWay`, `ReturnNearBonus`). With no
//   empty cell no search runs and the route in hand stays.
// - A search (`FindPath`): the flood of bot_path.h from the cube's cell over the empty tiles and the bot's
//   own ground; it replaces the route and the price map and always restarts the follower.
// - Following (`FollowWay`): per pass, steer from the cube's cell towards the first route cell (y wins
//   over x), wait at ends of frame until the cube's cell is that cell, drop the cell the pass began on from
//   the route and zero the steering, then wait one end of frame. With the route shape (start, steps,
//   target twice) every route cell takes two passes: one that steers to it, one that removes it.
// - The G key replans at once, also before the match starts.
// The cube's own stepping (Control, blocking, stuns) is the base's; the bot only writes MovementVector.
//
// Assumptions: the painter has stored itself in `TriggerPainter` by the first frame tick (it does so on its
// first frame); `Field::Instance` is the scene's board. Without a board the bot does not plan.
//
// Trace: every search writes a "bot_plan" event: the side's trail state, the target, whether a route was
// found and the route as x, y pairs.
#include "movers/bot_cube_movement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "board/block_t.h"
#include "board/field.h"
#include "board/rules.h"
#include "bonuses/bonus_pick.h"
#include "movers/trigger_painter.h"

namespace fc {

namespace {

constexpr int kQuickRetries = 50;  // failed attempts retried one frame apart: counts 0..50

float Distance(engine::Vec3 a, engine::Vec3 b) {
    return (a - b).Length();
}

}  // namespace

void BotCubeMovement::Initalistion() {
    _field = Field::Instance;
    StartRoutine(PickNewWay());
}

void BotCubeMovement::Update() {
    if (engine::GetInput().KeyDown(engine::Key::G)) PickNewRandomWay();
}

engine::Routine BotCubeMovement::PickNewWay() {
    for (int i = 0; i < 4; ++i) co_await engine::NextFrame();
    cantFindWay = 0;
    if (transform().position().x <= static_cast<float>(kOffBoardX)) co_return;  // waits off the board
    for (;;) {
        if (!PathToMove.empty()) {
            co_await engine::WaitForSeconds(static_cast<float>(engine::Rand().Range(0, 3)));
            cantFindWay = 0;
            PickNewRandomWay();
        } else if (cantFindWay <= kQuickRetries) {
            co_await engine::NextFrame();
            ++cantFindWay;
            PickNewRandomWay();
        } else {
            co_await engine::WaitForSeconds(static_cast<float>(engine::Rand().Range(0, 3)));
            co_await engine::NextFrame();
            ++cantFindWay;
            PickNewRandomWay();
        }
    }
}

void BotCubeMovement::PickNewRandomWay() {
    if (!Field::Instance || !TriggerPainter) return;
    // The board's empty cells in registration order, counted and picked on its mirror (no list is built).
    const std::size_t empties = Field::Instance->CountEmptyCells();
    if (empties >= 1) {
        const int i = engine::Rand().Range(0, static_cast<int>(empties));
        FindPath(Field::Instance->EmptyCellAt(static_cast<std::size_t>(i)));
    }
    if (PathToMove.empty()) PickBonusWay();
}

void BotCubeMovement::PickBonusWay() {
    BonusPick* p = ReturnNearBonus();
    if (!p) return;
    const engine::Vec3 v = RoundVector3(p->transform().position());
    FindPath(Cell(static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.z)));
}

BonusPick* BotCubeMovement::ReturnNearBonus() const {
    const BlockState own = BlockT::BlockPlayerSwitch(TriggerPainter->PaintTo);
    const engine::Vec3 here = transform().position();
    BonusPick* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (BonusPick* p : engine::Current().FindObjectsOfType<BonusPick>()) {
        const engine::Vec3 at = p->transform().position();
        const float d = Distance(at, here);
        const engine::Vec3 v = RoundVector3(at);
        const Cell c(static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.z));
        if (d < bestDistance && Field::Instance->HasBlockIn(c, own) &&
            p->CurrentState() == BlockState::Empty) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

void BotCubeMovement::FindPath(Cell moveToCell) {
    const Cell start = CellPosition();
    search_.SetFreeCells(*Field::Instance, TriggerPainter->PaintTo);
    const bool found = search_.FindPath(start, moveToCell, PathToMove);
    if (engine::TraceOn()) {
        engine::Emit("bot_plan", {{"state", static_cast<int>(TriggerPainter->PaintTo)},
                                  {"x", moveToCell.x},
                                  {"y", moveToCell.y},
                                  {"found", found},
                                  {"path", FlatCells(PathToMove)}});
    }
    if (followWayRoutine) StopRoutine(followWayRoutine);
    followWayRoutine = StartRoutine(FollowWay());
}

engine::Routine BotCubeMovement::FollowWay() {
    const engine::EndOfFrame endOfFrame;
    while (!PathToMove.empty()) {
        const Cell myCell = CellPosition();
        const Cell nextCell = PathToMove.front();
        if (nextCell.x < myCell.x) MovementVector = {-1, 0};
        if (nextCell.x > myCell.x) MovementVector = {1, 0};
        if (nextCell.y < myCell.y) MovementVector = {0, -1};
        if (nextCell.y > myCell.y) MovementVector = {0, 1};
        while (CellPosition() != nextCell) co_await endOfFrame;
        const auto it = std::find(PathToMove.begin(), PathToMove.end(), myCell);
        if (it != PathToMove.end()) PathToMove.erase(it);
        MovementVector = {0, 0};
        co_await endOfFrame;
    }
    followWayRoutine = {};
}

}  // namespace fc
