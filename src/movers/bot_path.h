// The bot's route planner: a breadth-first flood, wave by wave, from the cell the bot stands on to a target
// cell over the cells it may enter without harm (empty tiles and its own ground), and the walk back from the
// target that writes the route.
//
// What it must do: give the same route, cell for cell, as the game's rules for the bot's search lay down:
// - the four side neighbours of (x, y) are always taken as (x, y + 1), (x, y - 1), (x - 1, y), (x + 1, y);
// - the start is recorded with price 0 whatever its tile; a neighbour that is passable and not yet recorded
//   is recorded with the wave's price and joins the next wave;
// - before every wave the flood stops once it has recorded as many cells as there are passable cells, and
//   it stops when a wave comes out empty;
// - the target is met when it comes up in a wave (one wave after it was recorded); the cells after it in
//   that wave are not expanded, but the flood goes on with the next wave;
// - the walk back starts from the target with its price plus one, appends the current cell, and moves to
//   the last of the four neighbours (in the order above) whose recorded price is one lower; the route is
//   then reversed: start, one cell per price, the target twice;
// - the price map of the search comes out sorted by price, cells of equal price in recording order.
// A target the flood does not meet leaves the route empty.
//
// Assumptions: the passable cells are given as a set of distinct cells (a board map's keys); the start may
// or may not be one of them, and may lie far off the board (a bot waiting off-screen).
//
// Data structures: the passable cells are numbered in the order given; a lookup from cell to number is a
// grid over their bounding box when the box is not much larger than the set (one array read per lookup), or
// an insertion-ordered hash map otherwise. The price of each passable cell lives in an array by number
// (-1: not recorded); the start, which may not be passable, is kept aside. The recorded cells are also
// kept in a list in recording order, which is the order of the price map. Waves are lists of cells. Buffers
// are kept between searches to spare allocations; no result of one search is used by the next.
#pragma once

#include <cstdint>
#include <vector>

#include "board/cell.h"

namespace fc {

class BotPathSearch {
  public:
    // The passable cells of the next search, in board order.
    template <class V>
    void SetFreeCells(const CellMap<V>& cells) {
        free_.clear();
        free_.reserve(cells.Count());
        for (const auto& e : cells) free_.push_back(e.key);
    }
    void SetFreeCells(const std::vector<Cell>& cells) { free_ = cells; }

    // Floods from `start` towards `moveToCell`. `pathToMove` is cleared and, if the target is met, holds the
    // route; `checkedCellDebug` is replaced by the prices of every recorded cell, ascending, ties in
    // recording order. Returns whether a route was written.
    bool FindPath(Cell start, Cell moveToCell, std::vector<Cell>& pathToMove, CellMap<int>& checkedCellDebug);

    // Recorded cells of the last search in recording order, with their prices.
    const std::vector<std::pair<Cell, std::int32_t>>& CheckedCells() const { return checked_; }

  private:
    static constexpr std::int32_t kNone = -1;

    void BuildIndex();
    std::int32_t Ordinal(Cell c) const {
        if (dense_) {
            const auto dx = static_cast<std::uint64_t>(static_cast<std::int64_t>(c.x) - minX_);
            const auto dy = static_cast<std::uint64_t>(static_cast<std::int64_t>(c.y) - minY_);
            if (dx >= width_ || dy >= height_) return kNone;
            return grid_[static_cast<std::size_t>(dy * width_ + dx)];
        }
        const std::int32_t* o = sparse_.Find(c);
        return o ? *o : kNone;
    }
    // The recorded price of a cell, or kNone when the flood has not recorded it.
    std::int32_t PriceOf(Cell c) const {
        if (c == start_) return 0;
        const std::int32_t o = Ordinal(c);
        return o == kNone ? kNone : price_[static_cast<std::size_t>(o)];
    }
    void Record(Cell c, std::int32_t ordinal, std::int32_t price);
    void CheckNearbyCells(Cell checkCell, std::int32_t price, std::vector<Cell>& pathToMove);
    void SetPath(Cell nextCheckCell, std::int32_t price, std::vector<Cell>& pathToMove) const;

    std::vector<Cell> free_;
    bool dense_ = true;
    std::int64_t minX_ = 0, minY_ = 0;
    std::uint64_t width_ = 0, height_ = 0;
    std::vector<std::int32_t> grid_;
    CellMap<std::int32_t> sparse_;

    Cell start_{0, 0};
    Cell moveToCell_{0, 0};
    bool met_ = false;
    std::vector<std::int32_t> price_;  // by ordinal
    std::vector<std::pair<Cell, std::int32_t>> checked_;
    std::vector<Cell> wave_, nextWave_;
};

}  // namespace fc
