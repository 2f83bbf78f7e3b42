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
// search this file also keeps a mirror of the registry (see field.h): per ordinal the cell, the registry
// entry and a pickup flag; per index position a one-byte state code; and counts of live tiles per state.
// Reading a quarter of a million tiles costs far more than the check itself (each tile is a cache miss),
// so the mirror is rebuilt from the tiles only when the registry changed (a new cell, a replaced tile, the
// registry's generation changed); otherwise the tiles keep it current themselves, reporting each state change
// and each pickup assignment, and a check only confirms, through the registry's references, that its tiles
// still live. A tile whose state is written past its setter after registration is not seen: states change
// only through `CurrentState`.
#include "board/field.h"

#include <algorithm>

#include "bonuses/bonus_pick.h"
#include "services/singleton.h"

namespace fc {

void Field::Awake() {
    TakeInstanceReporting(Instance, *this);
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
    // A replaced tile keeps the entry's place, so the registry's generation stays: the mirror must be told.
    if (blocks.Contains(cell)) mirrorGeneration_ = ~std::uint64_t{0};
    blocks.Add(cell, engine::Ref<BlockT>(&addBlock));
}

BlockT* Field::ReturnBlock(Cell cell) const {
    const engine::Ref<BlockT>* tile = blocks.Find(cell);
    return tile ? tile->Get() : nullptr;
}

// --- the mirror ------------------------------------------------------------------------------------------

bool Field::MirrorStale() const {
    return blocks.Generation() != mirrorGeneration_;
}

void Field::Refresh() {
    if (MirrorStale()) {
        RebuildMirror();
        return;
    }
    // Tiles do not report their destruction (only that some tile was destroyed): a destroyed tile becomes
    // "no tile" here.
    if (BlockT::TilesDestroyed() == tilesDestroyedSeen_) return;
    tilesDestroyedSeen_ = BlockT::TilesDestroyed();
    const std::size_t n = mirrorCell_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t g = mirrorPosition_[k];
        std::uint8_t& code = codes_[g];
        if ((code & kCodeMask) != kNoTile && !positionRef_[g]) {
            --stateCounts_[code & kCodeMask];
            code = kNoTile;
        }
    }
}

void Field::RebuildMirror() {
    const std::size_t n = blocks.Count();
    mirrorCell_.resize(n);
    mirrorPosition_.resize(n);
    mirrorBonus_.assign(n, 0);
    bonusOrdinals_.clear();
    std::size_t k = 0;
    for (const BlockMap::Entry& e : blocks) mirrorCell_[k++] = e.key;

    // The index: a grid with a margin of two cells (the bot's search floods over it, see bot_path.h), or a
    // hash map for a board much sparser than its bounding box.
    index_.Build(mirrorCell_, kIndexMargin);
    const std::size_t positions = index_.Positions();
    for (k = 0; k < n; ++k) mirrorPosition_[k] = static_cast<std::uint32_t>(index_.Position(mirrorCell_[k]));
    codes_.assign(positions, kNoTile);
    positionRef_.assign(positions, engine::Ref<BlockT>());

    // The tiles: their states, their pickups, and the link that lets them report changes.
    for (std::size_t& c : stateCounts_) c = 0;
    k = 0;
    for (const BlockMap::Entry& e : blocks) {
        const std::size_t g = mirrorPosition_[k];
        positionRef_[g] = e.value;
        BlockT* tile = e.value.Get();
        if (!tile) {
            ++k;
            continue;
        }
        const std::uint8_t code = Code(tile->CurrentState());
        codes_[g] = code;
        ++stateCounts_[code];
        tile->board_ = this;
        tile->boardIndex_ = static_cast<std::uint32_t>(k);
        if (tile->ContainBonus.Serial() != 0) {
            mirrorBonus_[k] = 1;
            bonusOrdinals_.push_back(k);
        }
        ++k;
    }
    mirrorGeneration_ = blocks.Generation();
    tilesDestroyedSeen_ = BlockT::TilesDestroyed();
}

void Field::TileChanged(BlockT& tile) {
    if (MirrorStale()) return;  // rebuilt from the tiles at the next check
    const std::size_t k = tile.boardIndex_;
    if (k >= mirrorCell_.size() || positionRef_[mirrorPosition_[k]].Serial() != tile.Serial())
        return;  // replaced
    std::uint8_t& code = codes_[mirrorPosition_[k]];
    if ((code & kCodeMask) == kNoTile) return;
    --stateCounts_[code & kCodeMask];
    const std::uint8_t now = Code(tile.CurrentState());
    code = static_cast<std::uint8_t>((code & ~kCodeMask) | now);
    ++stateCounts_[now];
}

void Field::TileBonusChanged(BlockT& tile) {
    if (MirrorStale()) return;
    const std::size_t k = tile.boardIndex_;
    if (k >= mirrorCell_.size() || positionRef_[mirrorPosition_[k]].Serial() != tile.Serial()) return;
    if (mirrorBonus_[k] || tile.ContainBonus.Serial() == 0) return;
    mirrorBonus_[k] = 1;
    bonusOrdinals_.push_back(k);
}

bool Field::PickupInArea() const {
    for (const std::size_t k : bonusOrdinals_) {
        const BlockT* tile = positionRef_[mirrorPosition_[k]].Get();
        if (tile && tile->ContainBonus && Marked(mirrorPosition_[k], kAreaMark)) return true;
    }
    return false;
}

}  // namespace fc
