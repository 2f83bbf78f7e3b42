// The board of a level: the registry of tiles by cell, the default board generation, the decision whether
// pickups take part, the board queries, the capture of enclosed regions and the end-of-level count.
#pragma once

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
    void FillCheckFreeNearby(Cell start, const BlockMap& all, BlockState s);
    void CheckNearbyAndAdd(std::vector<BlockT*>& blocksGroup, BlockT& checkBlock, BlockState blockState,
                           const std::vector<Cell>& last3Blocks);
};

}  // namespace fc
