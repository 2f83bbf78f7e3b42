// The capture of enclosed regions: what happens when a mover closes its trail.
//
// What it must do (`CheckForPainted`): find every 4-connected region of empty tiles, each from its
// earliest-registered tile; keep as candidates the regions that border one of the mover's recent trail
// cells (its painter's list without the newest entry) while that cell still holds the trail; turn the
// trail into ground; fill the smallest candidate (the first found on a tie) if it has at most 14 tiles, or
// the only candidate if it has at most 6; play the fill sound and a haptic pulse for side 1; for every
// registered mover, in order, decide whether to concede the rest of the board to its rival one second
// later (walled in, or in levels with pickups unable to reach half of the board); and always schedule the
// end-of-level check two frames later.
//
// Assumptions: the check runs synchronously inside one frame and is not re-entrant; nothing it calls comes
// back into it. A mover with the state `playerState` should be registered; without one there are no recent
// cells and so no candidate. Sound and haptics may be absent (skipped).
//
// Algorithm and data: everything runs on the board's dense snapshot (field.cpp), taken once at the start
// and kept in step with every tile this check changes, so the later steps see the tiles as the earlier
// ones left them. The working set of unassigned empty tiles (`CheckedCells`) is a stamp per ordinal plus a
// cursor that only moves forward: the first remaining entry is always the smallest unassigned ordinal.
// `CheckedCells` therefore ends empty, as the search leaves it, and `emptyCellsTemp` receives the empty
// tiles in registration order. The region search uses an explicit stack of (cell, next neighbour) frames
// that reproduces the recursive order exactly: a tile enters its region (and leaves the working set) when
// the search first reaches it, neighbours are looked at in the order (x, y+1), (x, y-1), (x-1, y),
// (x+1, y), and each neighbour is re-tested when its turn comes. Candidate regions are kept back to back in
// one reused buffer as (start, size) slices; a region that is not a candidate is dropped again at once.
#include <algorithm>

#include "board/field.h"
#include "match/game.h"
#include "movers/cube_movement.h"
#include "movers/trigger_painter.h"
#include "services/sound_manager.h"
#include "services/vibration_singletone.h"

namespace fc {

void Field::FillBlocks(const std::vector<BlockT*>& blockGroupToPaint, BlockState typeToCheck) {
    for (BlockT* tile : blockGroupToPaint)
        if (tile) tile->CurrentState(typeToCheck);
}

void Field::CheckNearbyAndAdd(std::int32_t first, BlockState blockState) {
    const std::uint32_t stamp = regionStamp_;
    // The part of a region step that runs on reaching a tile: it joins the region, leaves the working set,
    // and the region borders the trail when one of the recent cells next to it still holds the trail.
    auto enter = [&](std::int32_t o) {
        const auto k = static_cast<std::size_t>(o);
        regionMarks_[k] = stamp;
        regionOrder_.push_back(o);
        const Cell c = snapCell_[k];
        for (const Cell r : recentCells_) {
            const std::int64_t dx = static_cast<std::int64_t>(r.x) - c.x,
                               dy = static_cast<std::int64_t>(r.y) - c.y;
            if ((dx == 0 && (dy == 1 || dy == -1)) || (dy == 0 && (dx == 1 || dx == -1)))
                if (StateAt(r) == blockState) HasStateNearby = true;
        }
    };
    stack_.clear();
    enter(first);
    stack_.push_back({snapCell_[static_cast<std::size_t>(first)], 0});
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
        if (snapState_[k] != BlockState::Empty || regionMarks_[k] == stamp) continue;
        enter(o);
        stack_.push_back({n, 0});  // `top` is not used after this
    }
}

void Field::CheckForPainted(BlockState playerState, bool doNotReverse, bool makeSound,
                            bool checkAfterSecond) {
    // 1. The state that the trail and the captured region receive.
    const BlockState typeToCheck = doNotReverse ? playerState : BlockT::BlockPlayerSwitch(playerState);

    // 2. The empty tiles, in registration order.
    Snapshot();
    const std::size_t n = snapState_.size();
    CheckedCells.Clear();
    emptyCellsTemp.Clear();
    for (std::size_t k = 0; k < n; ++k)
        if (snapState_[k] == BlockState::Empty) emptyCellsTemp.AddNew(snapCell_[k], snapEntry_[k]->value);

    // 3. The recent trail cells: the painter's own list loses its newest entry.
    recentCells_.clear();
    if (Game::Instance)
        if (CubeMovement* mover = Game::Instance->FirstPlayerWith(playerState))
            if (mover->TriggerPainter) {
                std::vector<Cell>& last3Blocks = mover->TriggerPainter->Last3PaintedBlocks;
                if (!last3Blocks.empty()) last3Blocks.erase(last3Blocks.begin());
                recentCells_.assign(last3Blocks.begin(), last3Blocks.end());
            }

    // 4. The regions of empty tiles; those that border a recent trail cell become candidates.
    NextStamp(regionStamp_, regionMarks_);
    regionOrder_.clear();
    candidates_.clear();
    for (std::size_t cursor = 0;; ++cursor) {
        while (cursor < n &&
               (snapState_[cursor] != BlockState::Empty || regionMarks_[cursor] == regionStamp_))
            ++cursor;
        if (cursor == n) break;
        const std::size_t start = regionOrder_.size();
        HasStateNearby = false;
        NotALine = false;
        CheckNearbyAndAdd(static_cast<std::int32_t>(cursor), playerState);
        if (HasStateNearby)
            candidates_.emplace_back(start, regionOrder_.size() - start);
        else
            regionOrder_.resize(start);
    }

    // 5. The trail becomes ground (after the search, which still had to see it).
    for (std::size_t k = 0; k < n; ++k)
        if (snapState_[k] == playerState) SetSnapshotTile(static_cast<std::int32_t>(k), typeToCheck);

    // 6. At most one region is filled: the only candidate up to 6 tiles, else the smallest up to 14.
    const std::pair<std::size_t, std::size_t>* chosen = nullptr;
    if (candidates_.size() == 1) {
        chosen = &candidates_[0];
        if (chosen->second > 6) chosen = nullptr;
    } else if (candidates_.size() >= 2) {
        chosen = &candidates_[0];
        for (const auto& c : candidates_)
            if (c.second < chosen->second) chosen = &c;
        if (chosen->second > 14) chosen = nullptr;
    }
    if (engine::TraceOn()) {
        std::vector<std::int64_t> sizes;
        for (const auto& c : candidates_) sizes.push_back(static_cast<std::int64_t>(c.second));
        if (chosen)
            engine::Emit("capture", {{"state", static_cast<int>(playerState)},
                                     {"candidates", std::move(sizes)},
                                     {"filled", static_cast<std::int64_t>(chosen->second)}});
        else
            engine::Emit("capture", {{"state", static_cast<int>(playerState)},
                                     {"candidates", std::move(sizes)},
                                     {"reason", candidates_.empty() ? "no candidate" : "too large"}});
    }
    if (chosen) {
        fillBuffer_.clear();
        const auto first = regionOrder_.begin() + static_cast<std::ptrdiff_t>(chosen->first);
        const auto last = first + static_cast<std::ptrdiff_t>(chosen->second);
        for (auto it = first; it != last; ++it)
            fillBuffer_.push_back(snapEntry_[static_cast<std::size_t>(*it)]->value.Get());
        FillBlocks(fillBuffer_, typeToCheck);
        for (auto it = first; it != last; ++it) {
            const auto k = static_cast<std::size_t>(*it);
            if (const BlockT* tile = snapEntry_[k]->value.Get()) snapState_[k] = tile->CurrentState();
        }
    }

    // 7. The fill sound and a pulse, for the player's side, whether or not anything was filled.
    if (typeToCheck == BlockState::Player1 && makeSound) {
        if (VibrationSingletone::Instance) VibrationSingletone::Instance->Vibrate();
        if (SoundManager::Instance)
            SoundManager::Instance->PlaySound(SoundName::Fill, gameObject(), false, false);
    }

    // 8. The end-of-trail test for every registered mover, in registration order.
    if (Game::Instance) {
        std::size_t perState[5] = {0, 0, 0, 0, 0};  // tiles per state 0..4, counted when first needed
        bool counted = false;
        const Game::Players& players = Game::Instance->players;
        for (std::size_t i = 0; i < players.size(); ++i) {
            CubeMovement* mover = players[i].first.Get();
            if (!mover) continue;
            const BlockState state = players[i].second;
            const BlockState own = BlockT::BlockPlayerSwitch(state);
            SearchReachable(mover->CellPosition(),
                            mover->TriggerPainter ? mover->TriggerPainter->PaintTo : state);
            if (!BonusFight) {
                if (deadEnd && checkAfterSecond) StartRoutine(WaitSecAndFill(own));
                continue;
            }
            const bool pickupInReach =
                std::any_of(areaOrdinals_.begin(), areaOrdinals_.end(),
                            [this](std::int32_t o) { return snapBonus_[static_cast<std::size_t>(o)] != 0; });
            if (pickupInReach) continue;
            if (!counted) {
                for (const BlockState s : snapState_)
                    if (InSwitchRange(s) || s == BlockState::Empty) ++perState[static_cast<std::size_t>(s)];
                counted = true;
            }
            std::size_t most = perState[0];
            if (InSwitchRange(own)) most += perState[static_cast<std::size_t>(own)];
            if (most >= blocks.Count() / 2) {
                if (deadEnd && checkAfterSecond) StartRoutine(WaitSecAndFill(own));
            } else if (checkAfterSecond) {
                StartRoutine(WaitSecAndFill(own));
            }
        }
    }

    // 9. The end-of-level check, two frames from now.
    StartRoutine(WaitFrameAndCheckForWinner());
}

}  // namespace fc
