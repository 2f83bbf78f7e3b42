// The board's questions about its tiles: which are empty, which have a given state, where a mover may
// walk, and which part of the board a mover can still reach.
//
// What it must do: the filter queries return a new map with the registry's entries whose tile satisfies
// the query's predicate, in registration order. The reachable-area search collects the 4-connected set of
// registered cells that a mover reaches from its own cell without stepping on its rival's solid ground, in
// the order a depth-first search reaches them (neighbours (x, y+1), (x, y-1), (x-1, y), (x+1, y)), and
// sets `deadEnd` when that area holds no empty tile (and no visited cell lies left of x = -10).
//
// Assumptions: no query changes a tile. A destroyed tile still in the registry counts as no tile (its state
// cannot be read). The search is not re-entrant; it keeps its state in the board's fields.
//
// Algorithm: filters are one pass over `blocks`, appending with CellMap::AddNew (keys of the registry are
// unique, so no hashing is needed). The search runs on the board's dense snapshot (field.cpp) with an
// explicit stack of (cell, next neighbour) frames instead of recursion, so a 512 x 512 board cannot
// overflow the call stack. Each frame looks at its neighbours in the fixed order and re-tests a neighbour
// when it reaches it, so cells enter `emptyNearbyCells` exactly in the order of the recursive search: the
// whole branch through one neighbour is finished before the next neighbour is looked at. "Already in
// `emptyNearbyCells`" is a stamp per ordinal, so the test costs no lookup in the map.
#include <cstdint>

#include "board/field.h"
#include "match/game.h"
#include "movers/cube_movement.h"
#include "movers/trigger_painter.h"

namespace fc {

namespace {

template <class Pred>
Field::BlockMap Filter(const Field::BlockMap& blocks, Pred pred) {
    Field::BlockMap out;
    for (const Field::BlockMap::Entry& e : blocks) {
        const BlockT* tile = e.value.Get();
        if (tile && pred(*tile)) out.AddNew(e.key, e.value);
    }
    return out;
}

}  // namespace

// --- filters ---------------------------------------------------------------------------------------------

Field::BlockMap Field::ReturnEmptyCells() const {
    return Filter(blocks, [](const BlockT& t) { return t.CurrentState() == BlockState::Empty; });
}

Field::BlockMap Field::ReturnEmptyCellsWithoutBonus() const {
    return Filter(blocks,
                  [](const BlockT& t) { return t.CurrentState() == BlockState::Empty && !t.ContainBonus; });
}

Field::BlockMap Field::ReturnSpecificBlocks(BlockState playerState) const {
    return Filter(blocks, [playerState](const BlockT& t) { return t.CurrentState() == playerState; });
}

Field::BlockMap Field::ReturnAllowedCells(BlockState playerState) const {
    const bool withOwn = InSwitchRange(playerState);
    const BlockState own = BlockT::BlockPlayerSwitch(playerState);
    return Filter(blocks, [withOwn, own](const BlockT& t) {
        return t.CurrentState() == BlockState::Empty || (withOwn && t.CurrentState() == own);
    });
}

Field::BlockMap Field::ReturnBlockedCells(BlockState playerState) const {
    const bool all = !InSwitchRange(playerState);
    return Filter(blocks, [all](const BlockT& t) { return all || t.CurrentState() != BlockState::Empty; });
}

Field::BlockMap Field::ReturnInverseBlockedCells(BlockState /*playerState*/) const {
    return Filter(blocks, [](const BlockT&) { return true; });
}

// --- the reachable area ----------------------------------------------------------------------------------

const Field::BlockMap& Field::ReturnEmptyCellsAroundPlayer(CubeMovement& cube) {
    Snapshot();
    BlockState s = BlockState::Empty;
    if (cube.TriggerPainter) {
        s = cube.TriggerPainter->PaintTo;
    } else if (Game::Instance) {
        // Before its painter's first frame a mover is known only by its registration, if at all.
        for (const auto& [mover, state] : Game::Instance->players)
            if (mover == &cube) s = state;
    }
    SearchReachable(cube.CellPosition(), s);
    return emptyNearbyCells;
}

void Field::SearchReachable(Cell start, BlockState s) {
    deadEnd = true;
    emptyNearbyCells.Clear();
    areaOrdinals_.clear();
    NextStamp(areaStamp_, areaMarks_);
    hasFreeNearby = true;
    do {
        hasFreeNearby = false;
        FillCheckFreeNearby(start, s);
    } while (hasFreeNearby);
}

void Field::FillCheckFreeNearby(Cell start, BlockState s) {
    // The rival's solid state blocks the search; for a state outside 1..4 it is Empty.
    const BlockState blocked =
        InSwitchRange(s) ? static_cast<BlockState>(5 - static_cast<std::int32_t>(s)) : BlockState::Empty;
    const std::uint32_t stamp = areaStamp_;
    // The part of a search step that runs on entering a cell.
    auto enter = [&](Cell c, std::int32_t o) {
        if (o >= 0) {
            const auto k = static_cast<std::size_t>(o);
            if (snapState_[k] != kNoTile && areaMarks_[k] != stamp) {
                if (snapState_[k] == BlockState::Empty) deadEnd = false;
                areaMarks_[k] = stamp;
                emptyNearbyCells.AddNew(c, snapEntry_[k]->value);
                areaOrdinals_.push_back(o);
            }
        }
        if (c.x < -10) deadEnd = false;
        const engine::Vec3 from{static_cast<float>(c.x), 0, static_cast<float>(c.y)};
        if (s == BlockState::Player1Painting)
            engine::DrawRay(from, {0, 1, 0}, {1, 1, 1, 1}, 1.0f);
        else if (s == BlockState::Player2Painting)
            engine::DrawRay(from, {0, -1, 0}, {0, 1, 0, 1}, 1.0f);
    };
    stack_.clear();
    enter(start, Ordinal(start));
    stack_.push_back({start, 0});
    while (!stack_.empty()) {
        Frame& top = stack_.back();
        if (top.next == 4) {
            stack_.pop_back();
            continue;
        }
        const Cell n = Neighbour(top.cell, top.next++);
        const std::int32_t o = Ordinal(n);
        if (o < 0) continue;
        const auto k = static_cast<std::size_t>(o);
        const BlockState st = snapState_[k];
        if (st == kNoTile || st == blocked || areaMarks_[k] == stamp) continue;
        hasFreeNearby = true;
        enter(n, o);
        stack_.push_back({n, 0});  // `top` is not used after this
    }
}

}  // namespace fc
