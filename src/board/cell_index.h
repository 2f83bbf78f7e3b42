// The one index from cells to dense positions 0 .. Positions()-1, shared by the board's mirror of its tiles
// (field.h) and the bot's route search (movers/bot_path.h), so both number the board's cells the same way.
//
// What it must do: given a set of distinct cells, answer for any cell its position, or -1 when it has
// none, and say whether neighbours can be reached by arithmetic.
//
// Data structures, chosen by the shape of the set:
// - a grid (dense): the cells' bounding box grown by `margin` positions on every side, column by column
//   (x, then y: the order the boards register in), so a cell's neighbours along y are the positions one
//   away and along x one column (ColumnStep()) away, with no look-up. Cells of the margin and holes of the
//   box have positions too, without being in the set. Chosen while the grid is at most about four times
//   the set (any real board, holes and islands included) and below 2^26 positions;
// - a hash (sparse): the cells in the order given, found through an insertion-ordered hash map; a cell's
//   position is its place in that order. For a few cells spread far apart.
// Assumptions: the set is not changed after Build; Build can be called again to index another set.
#pragma once

#include <cstdint>
#include <vector>

#include "board/cell.h"

namespace fc {

class CellIndex {
  public:
    void Build(const std::vector<Cell>& cells, std::int32_t margin);

    bool Dense() const { return dense_; }
    std::size_t Positions() const { return positions_; }
    // Positions between neighbouring columns of the grid (dense only): the step along x.
    std::int64_t ColumnStep() const { return static_cast<std::int64_t>(h_); }

    // The cell's position, or -1 when it has none.
    std::int64_t Position(Cell c) const {
        if (dense_) {
            const auto dx = static_cast<std::uint64_t>(static_cast<std::int64_t>(c.x) - minX_);
            const auto dy = static_cast<std::uint64_t>(static_cast<std::int64_t>(c.y) - minY_);
            if (dx >= w_ || dy >= h_) return -1;
            return static_cast<std::int64_t>(dx * h_ + dy);
        }
        const std::int32_t* k = sparse_.Find(c);
        return k ? *k : -1;
    }
    // On a grid, the position of a cell that lies at least one position inside the grid's edge, whose four
    // neighbours therefore have positions too; else -1.
    std::int64_t InnerPosition(Cell c) const {
        if (!dense_) return -1;
        const std::int64_t dx = static_cast<std::int64_t>(c.x) - minX_,
                           dy = static_cast<std::int64_t>(c.y) - minY_;
        if (dx < 1 || dy < 1 || dx + 1 >= static_cast<std::int64_t>(w_) ||
            dy + 1 >= static_cast<std::int64_t>(h_))
            return -1;
        return dx * static_cast<std::int64_t>(h_) + dy;
    }

  private:
    bool dense_ = true;
    std::int64_t minX_ = 0, minY_ = 0;
    std::uint64_t w_ = 0, h_ = 0;
    std::size_t positions_ = 0;
    CellMap<std::int32_t> sparse_;
};

}  // namespace fc
