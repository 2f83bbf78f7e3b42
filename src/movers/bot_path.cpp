// The bot's flood search and walk back (the rules are listed in bot_path.h).
//
// Algorithm: give every position of the cell index a price slot from its passable flag (plus a slot for a
// start without a position and one for every cell without a position), record the start, then run the
// waves: raise the price; walk the current wave in order, meeting the target (walk back at once, leave the
// wave) or recording every open neighbour in the fixed order into the next wave; the next wave becomes the
// current one, and an empty one ends the flood. The walk back reads the price slots as they stand at the
// moment of the meeting, which is what the flood had recorded by then.
//
// Cost: one pass over the positions to set the slots, one slot write and one list append per recorded
// cell, four slot reads per expanded cell, one pass per price step for the walk back. On a grid a neighbour
// is the position one step (y) or one column (x) away, which the index's two-cell margin keeps inside the
// grid for every node that is ever expanded: passable cells lie inside the margin, and a start is given
// its position only when it lies at least one position inside the grid's edge.
#include "movers/bot_path.h"

#include <algorithm>

#include "board/field.h"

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

// Nodes of a grid: the index's positions. Every node that is ever expanded lies at least one position
// inside the grid's edge (passable cells lie inside the margin, and the start is given its position only
// there), so its neighbours are positions too.
class BotPathSearch::Grid {
  public:
    explicit Grid(const CellIndex& index) : column_(static_cast<std::int32_t>(index.ColumnStep())) {}
    void Neighbours(std::int32_t node, Cell, std::int32_t (&out)[4]) const {
        out[0] = node + 1;
        out[1] = node - 1;
        out[2] = node - column_;
        out[3] = node + column_;
    }

  private:
    std::int32_t column_;
};

// Nodes of a hash: the index's positions, the start's own slot when it has no position, and one blocked
// slot that stands for every other cell.
class BotPathSearch::Sparse {
  public:
    Sparse(const CellIndex& index, Cell start, std::int32_t startNode, std::int32_t elsewhere)
        : index_(index), start_(start), startNode_(startNode), elsewhere_(elsewhere) {}
    std::int32_t NodeOf(Cell c) const {
        if (c == start_) return startNode_;
        const std::int64_t g = index_.Position(c);
        return g >= 0 ? static_cast<std::int32_t>(g) : elsewhere_;
    }
    void Neighbours(std::int32_t, Cell c, std::int32_t (&out)[4]) const {
        Cell around[4];
        SideNeighbours(c, around);
        for (int k = 0; k < 4; ++k) out[k] = NodeOf(around[k]);
    }

  private:
    const CellIndex& index_;
    Cell start_;
    std::int32_t startNode_, elsewhere_;
};

void BotPathSearch::SetFreeCells(Field& field, BlockState playerState) {
    index_ = &field.AllowedPositions(playerState, passable_);
}

void BotPathSearch::SetFreeCells(const std::vector<Cell>& cells) {
    ownIndex_.Build(cells, Field::kIndexMargin);
    passable_.assign(ownIndex_.Positions(), 0);
    for (const Cell& c : cells) passable_[static_cast<std::size_t>(ownIndex_.Position(c))] = 1;
    index_ = &ownIndex_;
}

bool BotPathSearch::FindPath(Cell start, Cell moveToCell, std::vector<Cell>& pathToMove) {
    moveToCell_ = moveToCell;
    met_ = false;
    pathToMove.clear();
    recordedCount_ = 0;
    priceMapStale_ = true;
    static const CellIndex kNothing;
    const CellIndex& index = index_ ? *index_ : kNothing;
    const std::size_t positions = index.Positions();
    // The price slots: one per position, then the start's (when it has no position) and the elsewhere slot.
    price_.resize(positions + 2);
    std::size_t passable = 0;
    for (std::size_t g = 0; g < positions; ++g) {
        const bool open = passable_[g] != 0;
        price_[g] = open ? kOpen : kBlocked;
        passable += open;
    }
    price_[positions] = kBlocked;
    price_[positions + 1] = kBlocked;
    if (recorded_.size() < passable + 5) recorded_.resize(passable + 5);

    if (index.Dense()) {
        const std::int64_t startNode = index.InnerPosition(start);
        if (startNode >= 0) {
            CheckNearbyCells(Grid(index), static_cast<std::int32_t>(startNode), start, pathToMove);
        } else {
            // Two or more cells away from every passable cell: the first wave expands nothing, and only a
            // search for the start's own cell meets its target.
            recorded_[recordedCount_++] = {kNoNode, start, 0};
            if (start == moveToCell_) {
                pathToMove.assign(2, start);
                met_ = true;
            }
        }
    } else {
        const std::int64_t g = index.Position(start);
        const auto startNode = static_cast<std::int32_t>(g >= 0 ? g : static_cast<std::int64_t>(positions));
        const Sparse sparse(index, start, startNode, static_cast<std::int32_t>(positions + 1));
        CheckNearbyCells(sparse, startNode, start, pathToMove);
    }
    return met_;
}

const CellMap<int>& BotPathSearch::PriceMap() const {
    if (priceMapStale_) {
        // The recording order, which is ascending by price.
        priceMap_.Clear();
        for (std::size_t i = 0; i < recordedCount_; ++i)
            priceMap_.AddNew(recorded_[i].cell, recorded_[i].price);
        priceMapStale_ = false;
    }
    return priceMap_;
}

template <class Nodes>
void BotPathSearch::CheckNearbyCells(const Nodes& nodes, std::int32_t startNode, Cell checkCell,
                                     std::vector<Cell>& pathToMove) {
    // The start is recorded whatever its tile; it is the first wave.
    std::int32_t price = 0;
    std::int32_t* const prices = price_.data();
    prices[startNode] = price;
    WaveCell* const recorded = recorded_.data();
    std::size_t count = 0;
    recorded[count++] = {startNode, checkCell, price};
    std::size_t waveBegin = 0, waveEnd = count;
    std::int32_t around[4];
    Cell cells[4];
    for (;;) {
        ++price;
        for (std::size_t i = waveBegin; i < waveEnd; ++i) {
            const WaveCell wc = recorded[i];
            if (wc.cell == moveToCell_) {
                // Met: write the route and leave this wave; the flood goes on with what it has recorded.
                SetPath(nodes, wc.node, wc.cell, price, pathToMove);
                met_ = true;
                break;
            }
            nodes.Neighbours(wc.node, wc.cell, around);
            SideNeighbours(wc.cell, cells);
            for (int k = 0; k < 4; ++k) {
                // Written without a branch on the outcome: an open neighbour takes the price and is kept
                // (the count moves on), any other slot keeps its value and the entry is overwritten later.
                std::int32_t& slot = prices[around[k]];
                const bool open = slot == kOpen;
                slot = open ? price : slot;
                recorded[count] = {around[k], cells[k], price};
                count += open;
            }
        }
        // The next wave: what this pass recorded.
        waveBegin = waveEnd;
        waveEnd = count;
        if (waveBegin == waveEnd) break;
    }
    recordedCount_ = count;
}

template <class Nodes>
void BotPathSearch::SetPath(const Nodes& nodes, std::int32_t node, Cell nextCheckCell, std::int32_t price,
                            std::vector<Cell>& pathToMove) const {
    pathToMove.clear();
    Cell current = nextCheckCell;
    std::int32_t around[4];
    Cell cells[4];
    while (price >= 0) {
        pathToMove.push_back(current);
        nodes.Neighbours(node, current, around);
        SideNeighbours(current, cells);
        --price;
        if (price < 0) continue;  // no recorded cell has a negative price
        // All four are taken around the same cell; the last matching neighbour wins.
        for (int k = 0; k < 4; ++k) {
            if (price_[static_cast<std::size_t>(around[k])] == price) {
                node = around[k];
                current = cells[k];
            }
        }
    }
    std::reverse(pathToMove.begin(), pathToMove.end());
}

}  // namespace fc
