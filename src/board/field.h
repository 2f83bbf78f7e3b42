// The board of a level: the registry of tiles by cell, the default board generation, the decision whether
// pickups take part, the board queries, the capture of enclosed regions and the end-of-level count.
#pragma once

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "board/block_t.h"
#include "board/cell.h"
#include "platform/engine.h"

namespace fc {

class CubeMovement;

class Field : public engine::Component {
  public:
    using Cell = fc::Cell;
    using BlockMap = CellMap<engine::Ref<BlockT>>;

    static inline thread_local engine::Ref<Field> Instance;

    engine::TemplateRef block;  // tile template
    BlockMap blocks;
    engine::TemplateRef bonus;  // pickup template
    BlockMap CheckedCells;
    engine::Vec2 generateMatrix{10, 10};
    bool HasStateNearby = false;
    bool NotALine = false;
    bool BonusFight = false;
    bool GenerateDefault = false;
    BlockMap emptyCellsTemp;
    bool hasFreeNearby = true;
    bool deadEnd = false;
    BlockMap emptyNearbyCells;
    engine::RoutineHandle bonusSpawnCorotune;

    // --- registry ---
    void AddBlock(Cell cell, BlockT& addBlock);
    BlockT* ReturnBlock(Cell cell) const;
    const BlockMap& ReturnAllBlocks() const { return blocks; }

    // --- queries ---
    BlockMap ReturnEmptyCells() const;
    BlockMap ReturnEmptyCellsWithoutBonus() const;
    BlockMap ReturnSpecificBlocks(BlockState playerState) const;
    BlockMap ReturnAllowedCells(BlockState playerState) const;
    BlockMap ReturnBlockedCells(BlockState playerState) const;
    BlockMap ReturnInverseBlockedCells(BlockState playerState) const;
    const BlockMap& ReturnEmptyCellsAroundPlayer(CubeMovement& cube);

    // --- capture ---
    void CheckForPainted(BlockState playerState, bool doNotReverse, bool makeSound, bool checkAfterSecond);
    void FillBlocks(const std::vector<BlockT*>& blockGroupToPaint, BlockState typeToCheck);

    // --- round end ---
    engine::Routine WaitSecAndFill(BlockState state);
    void FillEmptyCellsWith(BlockState state);
    engine::Routine WaitFrameAndCheckForWinner();
    void CountWinner();
    std::vector<std::pair<BlockState, int>> CountPlayerBlocks() const;  // {Player1, n}, {Player2, m}
    void EmptyCells(BlockState playerState);

    // --- pickup spawning (timed) ---
    void SpawnBonusForPlayers();
    engine::Routine SpawnBonusRoutine();

    void Awake() override;
    void Start() override;

  private:
    void GenerateField();
    engine::Routine FirstFrame();

    // --- the dense view of the registry -----------------------------------------------------------------
    // The capture check and the reachable-area search run on a snapshot of the registry taken at their
    // start: per tile, in registration order (its ordinal), its cell, its registry entry, its state and
    // whether a pickup stands on it; plus an index from cell to ordinal (a grid over the board's bounding
    // box, or a hash map for a board too sparse for a grid). A destroyed tile counts as no tile.
    static constexpr BlockState kNoTile = static_cast<BlockState>(INT32_MIN);
    struct Frame {  // one level of a depth-first search: the cell and the next neighbour to look at
        Cell cell;
        std::int32_t next;
    };
    void Snapshot();
    void RebuildIndex();
    std::int32_t Ordinal(Cell c) const {
        if (indexDense_) {
            const auto dx = static_cast<std::uint32_t>(static_cast<std::int64_t>(c.x) - indexMinX_);
            const auto dy = static_cast<std::uint32_t>(static_cast<std::int64_t>(c.y) - indexMinY_);
            if (dx >= indexW_ || dy >= indexH_) return -1;
            return indexGrid_[static_cast<std::size_t>(dy) * indexW_ + dx];
        }
        const std::int32_t* o = indexSparse_.Find(c);
        return o ? *o : -1;
    }
    BlockState StateAt(Cell c) const {
        const std::int32_t o = Ordinal(c);
        return o < 0 ? kNoTile : snapState_[static_cast<std::size_t>(o)];
    }
    // The i-th neighbour in the board's fixed order: (x, y + 1), (x, y - 1), (x - 1, y), (x + 1, y). The
    // arithmetic wraps instead of overflowing at the edge of the 32-bit range.
    static Cell Neighbour(Cell c, std::int32_t i) {
        const auto x = static_cast<std::uint32_t>(c.x), y = static_cast<std::uint32_t>(c.y);
        switch (i) {
            case 0:
                return {c.x, static_cast<std::int32_t>(y + 1u)};
            case 1:
                return {c.x, static_cast<std::int32_t>(y - 1u)};
            case 2:
                return {static_cast<std::int32_t>(x - 1u), c.y};
            default:
                return {static_cast<std::int32_t>(x + 1u), c.y};
        }
    }
    static bool InSwitchRange(BlockState s) {
        const auto v = static_cast<std::int32_t>(s);
        return v >= 1 && v <= 4;
    }
    static std::uint32_t NextStamp(std::uint32_t& stamp, std::vector<std::uint32_t>& marks);

    // Reachable-area search on the snapshot (fills emptyNearbyCells, areaOrdinals_, sets deadEnd).
    void SearchReachable(Cell start, BlockState s);
    // One search step from `start` with the whole branch below it, on an explicit stack.
    void FillCheckFreeNearby(Cell start, BlockState s);
    // The region step from the empty tile with ordinal `first`, with the whole region below it.
    void CheckNearbyAndAdd(std::int32_t first, BlockState blockState);
    // Sets a tile through CurrentState and keeps the snapshot in step with it.
    void SetSnapshotTile(std::int32_t ordinal, BlockState state);

    std::vector<Cell> snapCell_;
    std::vector<const BlockMap::Entry*> snapEntry_;  // valid for the duration of one check or search
    std::vector<BlockState> snapState_;
    std::vector<std::uint8_t> snapBonus_;
    bool indexDense_ = true;
    std::int64_t indexMinX_ = 0, indexMinY_ = 0;
    std::uint32_t indexW_ = 0, indexH_ = 0;
    std::vector<std::int32_t> indexGrid_;
    CellMap<std::int32_t> indexSparse_;
    std::vector<std::uint32_t> areaMarks_, regionMarks_;  // stamp per ordinal: in the area / in a region
    std::uint32_t areaStamp_ = 0, regionStamp_ = 0;
    std::vector<Frame> stack_;
    std::vector<std::int32_t> areaOrdinals_;  // the last searched area, in reach order
    std::vector<std::int32_t> regionOrder_;   // the candidate regions' ordinals, back to back
    std::vector<std::pair<std::size_t, std::size_t>> candidates_;  // (start, size) in regionOrder_
    std::vector<BlockT*> fillBuffer_;
    std::vector<Cell> recentCells_;  // the painter's recent cells during a capture check
};

}  // namespace fc
