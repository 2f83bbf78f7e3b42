// The end of a level: the timed fill that concedes the rest of the board, the end-of-level check, the count
// and the wiping of a stunned mover's trail.
//
// What it must do: `WaitSecAndFill(own)` gives every remaining empty tile to the rival of the mover whose
// solid state is `own`, one second later, and one frame after that closes the conceding mover's trail
// with a silent capture check. `WaitFrameAndCheckForWinner` waits two frames and, when no empty tile
// without a pickup is left, counts: side 1 wins only with strictly more solid tiles (a tie goes to the
// bot); tiles carrying a pickup and trail tiles count for nobody. `EmptyCells(state)` empties every tile in
// that state.
//
// Assumptions: several timed fills and end-of-level checks may be pending at once; each acts on the board
// as it is when it runs. The match controller acts only on the first `LevelEnded` of a level. The routines
// belong to the board and end with it.
//
// Data: the count is a two-entry list {Player1, n}, {Player2, m} in that order; nothing is stored between
// calls. Every decision is recomputed from the tiles' states.
#include "board/field.h"
#include "match/game.h"

namespace fc {

engine::Routine Field::WaitSecAndFill(BlockState state) {
    if (engine::TraceOn()) engine::Emit("concede", {{"state", static_cast<int>(state)}});
    co_await engine::WaitForSeconds(1.0f);
    FillEmptyCellsWith(state);
    co_await engine::NextFrame();
    CheckForPainted(BlockT::BlockPlayerSwitch(state), false, false, false);
}

void Field::FillEmptyCellsWith(BlockState state) {
    const BlockMap empty = ReturnEmptyCells();
    const BlockState rival = BlockT::BlockTeamSwitch(state);
    for (const BlockMap::Entry& e : empty)
        if (BlockT* tile = e.value.Get()) tile->CurrentState(rival);
}

engine::Routine Field::WaitFrameAndCheckForWinner() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    // More empty tiles than tiles that ever carried a pickup: one of them is surely free, and the board
    // need not be listed (the usual case, after all but the last captures of a level).
    Refresh();
    if (stateCounts_[static_cast<std::size_t>(Code(BlockState::Empty))] > bonusOrdinals_.size()) co_return;
    if (ReturnEmptyCellsWithoutBonus().Empty()) CountWinner();
}

void Field::CountWinner() {
    engine::Log("<color=teal>QvTr CHECK </color>-");
    const auto counts = CountPlayerBlocks();
    const int player1 = counts[0].second, player2 = counts[1].second;
    if (engine::TraceOn()) engine::Emit("level_count", {{"player1", player1}, {"player2", player2}});
    if (Game::Instance) Game::Instance->LevelEnded(player1 > player2);
}

std::vector<std::pair<BlockState, int>> Field::CountPlayerBlocks() const {
    std::vector<std::pair<BlockState, int>> counts{{BlockState::Player1, 0}, {BlockState::Player2, 0}};
    for (const BlockMap::Entry& e : blocks) {
        const BlockT* tile = e.value.Get();
        if (!tile || tile->ContainBonus) continue;
        for (auto& [key, count] : counts)
            if (tile->CurrentState() == key) ++count;
    }
    return counts;
}

void Field::EmptyCells(BlockState playerState) {
    for (const BlockMap::Entry& e : blocks)
        if (BlockT* tile = e.value.Get())
            if (tile->CurrentState() == playerState) tile->CurrentState(BlockState::Empty);
}

}  // namespace fc
