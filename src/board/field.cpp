// The board of a level: its registry of tiles, its start-up and the default board.
//
// What it must do: publish itself as the board (the newest board wins; a second live one is reported as
// "2 INSTANCES" on the error channel), keep the registry `blocks` (one tile per cell, a re-registered cell
// keeps its place in the enumeration, entries are never removed), build the default rectangular board of
// copies of the tile template when asked to, and decide one frame after that whether pickups take part in
// this level (`BonusFight`).
//
// Assumptions: tiles register themselves one frame after their own first frame; the registry is complete
// only a few frames into the level. The templates may be absent (a scene without a default board); then
// nothing is copied.
//
// Data structures: `blocks` is an insertion-ordered CellMap. For the capture check and the reachable-area
// search this file also keeps a dense snapshot of the registry (see field.h): per ordinal the cell, the
// registry entry, the state and the pickup flag, refreshed in one pass at the start of every check, and a
// cell -> ordinal index (a grid over the bounding box, or a hash map when the board is much sparser than
// its box) rebuilt only when the set of registered cells changed since the last snapshot.
#include "board/field.h"

#include <algorithm>

#include "bonuses/bonus_pick.h"

namespace fc {

void Field::Awake() {
    if (Instance && Instance.Get() != this) engine::LogError("2 INSTANCES");
    Instance = this;
}

void Field::Start() {
    StartRoutine(FirstFrame());
}

engine::Routine Field::FirstFrame() {
    co_await engine::NextFrame();
    if (GenerateDefault) {
        GenerateField();
        BonusFight = true;
    }
    co_await engine::NextFrame();
    BonusFight = engine::Current().FindObjectOfType<BonusPick>() != nullptr;
}

void Field::GenerateField() {
    const engine::Vec3 p = transform().position();
    for (int i = 0; static_cast<float>(i) < generateMatrix.x; ++i) {
        for (int j = 0; static_cast<float>(j) < generateMatrix.y; ++j) {
            const engine::Vec3 at{p.x + static_cast<float>(i), p.y, p.z + static_cast<float>(j)};
            if (block) engine::Instantiate(*block, at, {0, 0, 0});
            if (engine::Rand().Value() < 0.03f && bonus) engine::Instantiate(*bonus, at, {0, 0, 0});
        }
    }
}

// --- registry --------------------------------------------------------------------------------------------

void Field::AddBlock(Cell cell, BlockT& addBlock) {
    blocks.Add(cell, engine::Ref<BlockT>(&addBlock));
}

BlockT* Field::ReturnBlock(Cell cell) const {
    const engine::Ref<BlockT>* tile = blocks.Find(cell);
    return tile ? tile->Get() : nullptr;
}

// --- the dense view --------------------------------------------------------------------------------------

void Field::Snapshot() {
    const std::size_t n = blocks.Count();
    bool cellsChanged = snapCell_.size() != n;
    snapCell_.resize(n);
    snapEntry_.resize(n);
    snapState_.resize(n);
    snapBonus_.resize(n);
    std::size_t k = 0;
    for (const BlockMap::Entry& e : blocks) {
        if (snapCell_[k] != e.key) {
            snapCell_[k] = e.key;
            cellsChanged = true;
        }
        snapEntry_[k] = &e;
        const BlockT* tile = e.value.Get();
        snapState_[k] = tile ? tile->CurrentState() : kNoTile;
        snapBonus_[k] = (tile && tile->ContainBonus) ? 1 : 0;
        ++k;
    }
    if (cellsChanged) RebuildIndex();
    if (areaMarks_.size() < n) areaMarks_.resize(n, 0);
    if (regionMarks_.size() < n) regionMarks_.resize(n, 0);
}

void Field::RebuildIndex() {
    const std::size_t n = snapCell_.size();
    indexGrid_.clear();
    indexSparse_.Clear();
    indexDense_ = true;
    indexW_ = indexH_ = 0;
    if (n == 0) return;
    std::int64_t minX = snapCell_[0].x, maxX = minX, minY = snapCell_[0].y, maxY = minY;
    for (const Cell& c : snapCell_) {
        minX = std::min<std::int64_t>(minX, c.x);
        maxX = std::max<std::int64_t>(maxX, c.x);
        minY = std::min<std::int64_t>(minY, c.y);
        maxY = std::max<std::int64_t>(maxY, c.y);
    }
    const std::int64_t w = maxX - minX + 1, h = maxY - minY + 1;
    // A grid is used while it is not much larger than the board itself.
    const std::int64_t limit =
        std::min<std::int64_t>(4 * static_cast<std::int64_t>(n) + 4096, std::int64_t{1} << 26);
    if (w <= limit && h <= limit && w * h <= limit) {
        indexMinX_ = minX;
        indexMinY_ = minY;
        indexW_ = static_cast<std::uint32_t>(w);
        indexH_ = static_cast<std::uint32_t>(h);
        indexGrid_.assign(static_cast<std::size_t>(w * h), -1);
        for (std::size_t k = 0; k < n; ++k) {
            const Cell c = snapCell_[k];
            indexGrid_[static_cast<std::size_t>((c.y - minY) * w + (c.x - minX))] =
                static_cast<std::int32_t>(k);
        }
        return;
    }
    indexDense_ = false;
    indexSparse_.Reserve(n);
    for (std::size_t k = 0; k < n; ++k) indexSparse_.AddNew(snapCell_[k], static_cast<std::int32_t>(k));
}

std::uint32_t Field::NextStamp(std::uint32_t& stamp, std::vector<std::uint32_t>& marks) {
    if (++stamp == 0) {  // wrapped: every old mark must read as "not marked"
        std::fill(marks.begin(), marks.end(), 0u);
        stamp = 1;
    }
    return stamp;
}

void Field::SetSnapshotTile(std::int32_t ordinal, BlockState state) {
    const auto k = static_cast<std::size_t>(ordinal);
    BlockT* tile = snapEntry_[k]->value.Get();
    if (!tile) return;
    tile->CurrentState(state);
    snapState_[k] = tile->CurrentState();
}

}  // namespace fc
