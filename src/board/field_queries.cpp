// The board's questions about its tiles: which are empty, which have a given state, where a mover may
// walk, and which part of the board a mover can still reach.
//
// What it must do: the filter queries return a new map with the registry's entries whose tile satisfies
// the query's predicate, in registration order. The reachable-area search collects the 4-connected set of
// registered cells that a mover reaches from its own cell without stepping on its rival's solid ground, in
// the order a depth-first search reaches them (neighbours (x, y+1), (x, y-1), (x-1, y), (x+1, y)), and
// sets `deadEnd` when that area holds no empty tile (and no visited cell lies left of kOffBoardX, rules.h).
//
// Assumptions: no query changes a tile. A destroyed tile still in the registry counts as no tile (its state
// cannot be read). The search is not re-entrant; it keeps its state in the board's fields.
//
// Algorithm: filters are one pass over `blocks`, appending with CellMap::AddNew (keys of the registry are
// unique, so no hashing is needed). The search runs on the board's mirror of the tiles (field.cpp) with the
// depth-first walk of field_depth_first.h, which keeps the order of the recursive search: cells enter
// `emptyNearbyCells` as the recursion would add them. "Already in `emptyNearbyCells`" is a bit per index
// position, so the test costs no lookup in the map. The mirror's answers without a map (counts, the i-th
// empty cell, the passable flags) serve the bot's replanning on large boards.
#include <cstdint>

#include "board/field.h"
#include "board/field_depth_first.h"
#include "board/rules.h"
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

// --- the same answers on the mirror ---------------------------------------------------------------------

std::size_t Field::CountEmptyCells() {
    Refresh();
    return stateCounts_[Code(BlockState::Empty)];
}

Cell Field::EmptyCellAt(std::size_t i) {
    Refresh();
    const std::uint8_t empty = Code(BlockState::Empty);
    for (std::size_t k = 0; k < mirrorCell_.size(); ++k)
        if ((codes_[mirrorPosition_[k]] & kCodeMask) == empty && i-- == 0) return mirrorCell_[k];
    return {};
}

bool Field::HasBlockIn(Cell cell, BlockState playerState) {
    Refresh();
    return HoldsAt(cell, playerState);
}

const CellIndex& Field::AllowedPositions(BlockState playerState, std::vector<std::uint8_t>& allowed) {
    Refresh();
    // Empty, or the own solid state for a state in 1..4: both are codes 0..4, so a tile whose state is
    // outside 0..4 (code kOther) and a position without a live tile (kNoTile) are never allowed.
    const std::uint8_t empty = Code(BlockState::Empty);
    const std::uint8_t own =
        InSwitchRange(playerState) ? Code(BlockT::BlockPlayerSwitch(playerState)) : empty;
    allowed.resize(codes_.size());
    for (std::size_t g = 0; g < codes_.size(); ++g) {
        const std::uint8_t code = codes_[g] & kCodeMask;
        allowed[g] = code == empty || code == own;
    }
    return index_;
}

// --- the reachable area ----------------------------------------------------------------------------------

const Field::BlockMap& Field::ReturnEmptyCellsAroundPlayer(CubeMovement& cube) {
    Refresh();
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

void Field::SearchReachable(Cell start, BlockState s, bool fillResult) {
    deadEnd = true;
    emptyNearbyCells.Clear();
    ClearMarks(kAreaMark);
    hasFreeNearby = true;
    do {
        hasFreeNearby = false;
        FillCheckFreeNearby(start, s, fillResult);
    } while (hasFreeNearby);
}

void Field::FillCheckFreeNearby(Cell start, BlockState s, bool fillResult) {
    // The rival's solid ground blocks the search; for a state outside 1..4 it is Empty. A tile whose state
    // is outside 0..4 is never blocked, so the codes alone decide.
    const std::uint8_t blockedCode = Code(BlockT::BlockPlayerSwitch(BlockT::BlockTeamSwitch(s)));
    // Every step draws a diagnostic ray for a trail state (shown only in development views); they are
    // counted here and handed to the engine once the walk is done.
    std::uint64_t steps = 0;
    // The part of a search step that runs on entering a cell (g: its index position, or -1).
    auto enter = [&](Cell c, std::int64_t g) {
        if (g >= 0 && (codes_[static_cast<std::size_t>(g)] & kCodeMask) != kNoTile && !Marked(g, kAreaMark)) {
            if ((codes_[static_cast<std::size_t>(g)] & kCodeMask) == Code(BlockState::Empty)) deadEnd = false;
            Mark(g, kAreaMark);
            if (fillResult) emptyNearbyCells.AddNew(c, positionRef_[static_cast<std::size_t>(g)]);
        }
        if (c.x < kOffBoardX) deadEnd = false;
        ++steps;
    };
    // The neighbours that can be entered from c: registered, live, not the blocked state, not yet reached.
    auto pending = [&](Cell c) {
        std::uint32_t bits = 0;
        for (std::int32_t i = 0; i < 4; ++i) {
            const std::int64_t n = NeighbourPosition(c, i);
            if (n < 0) continue;
            const std::uint8_t b = codes_[static_cast<std::size_t>(n)];
            const std::uint8_t code = b & kCodeMask;
            if (code != kNoTile && code != blockedCode && !(b & kAreaMark)) bits |= 1u << i;
        }
        return bits;
    };
    if (WalkDepthFirst(start, kAreaMark, enter, pending)) hasFreeNearby = true;
    // Up in white for side 1's trail, down in green for side 2's, one second each.
    if (s == BlockState::Player1Painting)
        engine::Current().DrawRays(steps, {0, 1, 0}, {1, 1, 1, 1}, 1.0f);
    else if (s == BlockState::Player2Painting)
        engine::Current().DrawRays(steps, {0, -1, 0}, {0, 1, 0, 1}, 1.0f);
}

}  // namespace fc
