// The bot's flood search and walk back (the rules are listed in bot_path.h).
//
// Algorithm: number the passable cells and index them (grid or hash, see the header); record the start;
// then run the waves: before each, stop if the recorded count has reached the passable count; raise the
// price; walk the current wave in order, meeting the target (walk back at once, leave the wave) or
// recording every passable, unrecorded neighbour in the fixed order into the next wave; the next wave
// becomes the current one, and an empty one ends the flood. The walk back reads prices from the same arrays
// as they stand at the moment of the meeting, which is what the flood had recorded by then.
//
// Cost: one pass to index the passable cells, one array write per recorded cell, four lookups per expanded
// cell, one pass per price step for the walk back; the price list comes out of the flood already in price
// order (waves are recorded one after the other), so the stable sort is skipped when a check confirms it.
#include "movers/bot_path.h"

#include <algorithm>

namespace fc {

namespace {

// The side neighbours in the order every search takes them: forward, back, left, right.
inline void SideNeighbours(Cell c, Cell (&out)[4]) {
    out[0] = Cell(c.x, c.y + 1);
    out[1] = Cell(c.x, c.y - 1);
    out[2] = Cell(c.x - 1, c.y);
    out[3] = Cell(c.x + 1, c.y);
}

}  // namespace

void BotPathSearch::BuildIndex() {
    const std::size_t n = free_.size();
    price_.assign(n, kNone);
    if (n == 0) {
        dense_ = true;
        width_ = height_ = 0;
        return;
    }
    std::int64_t x0 = free_[0].x, x1 = x0, y0 = free_[0].y, y1 = y0;
    for (const Cell& c : free_) {
        x0 = std::min<std::int64_t>(x0, c.x);
        x1 = std::max<std::int64_t>(x1, c.x);
        y0 = std::min<std::int64_t>(y0, c.y);
        y1 = std::max<std::int64_t>(y1, c.y);
    }
    const auto w = static_cast<std::uint64_t>(x1 - x0 + 1);
    const auto h = static_cast<std::uint64_t>(y1 - y0 + 1);
    // A grid when the box is at most about four times the set (a board with holes and islands), else a hash.
    const std::uint64_t limit = 4 * static_cast<std::uint64_t>(n) + 1024;
    dense_ = w <= limit && h <= limit && w * h <= limit;
    if (dense_) {
        minX_ = x0;
        minY_ = y0;
        width_ = w;
        height_ = h;
        grid_.assign(static_cast<std::size_t>(w * h), kNone);
        for (std::size_t i = 0; i < n; ++i) {
            const auto dx = static_cast<std::uint64_t>(free_[i].x - x0);
            const auto dy = static_cast<std::uint64_t>(free_[i].y - y0);
            grid_[static_cast<std::size_t>(dy * w + dx)] = static_cast<std::int32_t>(i);
        }
    } else {
        sparse_.Clear();
        for (std::size_t i = 0; i < n; ++i) sparse_.AddNew(free_[i], static_cast<std::int32_t>(i));
    }
}

void BotPathSearch::Record(Cell c, std::int32_t ordinal, std::int32_t price) {
    if (ordinal != kNone) price_[static_cast<std::size_t>(ordinal)] = price;
    checked_.emplace_back(c, price);
}

bool BotPathSearch::FindPath(Cell start, Cell moveToCell, std::vector<Cell>& pathToMove,
                             CellMap<int>& checkedCellDebug) {
    BuildIndex();
    checked_.clear();
    start_ = start;
    moveToCell_ = moveToCell;
    met_ = false;
    pathToMove.clear();

    CheckNearbyCells(start, 0, pathToMove);

    // The price map, ascending by price with ties in recording order.
    if (!std::is_sorted(checked_.begin(), checked_.end(),
                        [](const auto& a, const auto& b) { return a.second < b.second; })) {
        std::stable_sort(checked_.begin(), checked_.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    checkedCellDebug.Clear();
    for (const auto& [cell, price] : checked_) checkedCellDebug.AddNew(cell, price);
    return met_;
}

void BotPathSearch::CheckNearbyCells(Cell checkCell, std::int32_t price, std::vector<Cell>& pathToMove) {
    // The start is recorded whatever its tile.
    Record(checkCell, Ordinal(checkCell), price);
    wave_.clear();
    wave_.push_back(checkCell);
    Cell around[4];
    for (;;) {
        if (checked_.size() >= free_.size()) break;
        nextWave_.clear();
        ++price;
        for (const Cell c : wave_) {
            if (c == moveToCell_) {
                // Met: write the route and leave this wave; the flood goes on with what it has recorded.
                SetPath(c, price, pathToMove);
                met_ = true;
                break;
            }
            SideNeighbours(c, around);
            for (const Cell nb : around) {
                const std::int32_t o = Ordinal(nb);
                if (o == kNone || price_[static_cast<std::size_t>(o)] != kNone) continue;
                Record(nb, o, price);
                nextWave_.push_back(nb);
            }
        }
        std::swap(wave_, nextWave_);
        if (wave_.empty()) break;
    }
}

void BotPathSearch::SetPath(Cell nextCheckCell, std::int32_t price, std::vector<Cell>& pathToMove) const {
    pathToMove.clear();
    Cell current = nextCheckCell;
    Cell around[4];
    while (price >= 0) {
        pathToMove.push_back(current);
        SideNeighbours(current, around);
        --price;
        if (price < 0) continue;  // no recorded cell has a negative price
        // The last matching neighbour wins.
        for (const Cell nb : around)
            if (PriceOf(nb) == price) current = nb;
    }
    std::reverse(pathToMove.begin(), pathToMove.end());
}

}  // namespace fc
