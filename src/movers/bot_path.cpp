// The bot's flood search and walk back (the rules are listed in bot_path.h).
//
// Algorithm: give every cell the flood can touch a node with a price slot (a grid with a two-cell margin,
// or the passable cells plus the start behind a hash map), record the start, then run the waves: raise the
// price; walk the current wave
// in order, meeting the target (walk back at once, leave the wave) or recording every open neighbour in the
// fixed order into the next wave; the next wave becomes the current one, and an empty one ends the flood.
// The walk back reads the price slots as they stand at the moment of the meeting, which is what the flood
// had recorded by then.
//
// Cost: one pass to lay out the nodes, one slot write and one map append per recorded cell, four slot reads
// per expanded cell, one pass per price step for the walk back. In the grid a neighbour is the node one
// step (y) or one column (x) away, which the two-cell margin keeps inside the grid for every node that is
// ever expanded: passable cells lie inside the box, and a start is given a node only within one cell of it.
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

// Nodes of a grid over the passable cells' bounding box grown by two cells on every side.
class BotPathSearch::Grid {
  public:
    Grid(std::int64_t x0, std::int64_t y0, std::int64_t w, std::int64_t h) : x0_(x0), y0_(y0), w_(w), h_(h) {}
    std::int32_t NodeOf(Cell c) const {
        const std::int64_t dx = c.x - x0_, dy = c.y - y0_;
        if (dx < 0 || dy < 0 || dx >= w_ || dy >= h_) return kNoNode;
        return static_cast<std::int32_t>(dx * h_ + dy);
    }
    // Only for the start: a node when it lies within one cell of the box, where its neighbours are nodes.
    std::int32_t StartNode(Cell c) const {
        const std::int64_t dx = c.x - x0_, dy = c.y - y0_;
        if (dx < 1 || dy < 1 || dx >= w_ - 1 || dy >= h_ - 1) return kNoNode;
        return static_cast<std::int32_t>(dx * h_ + dy);
    }
    // Every node that is ever expanded lies at least one cell inside the margin.
    void Neighbours(std::int32_t node, Cell, std::int32_t (&out)[4]) const {
        const auto h = static_cast<std::int32_t>(h_);
        out[0] = node + 1;
        out[1] = node - 1;
        out[2] = node - h;
        out[3] = node + h;
    }

  private:
    std::int64_t x0_, y0_, w_, h_;
};

// Nodes of a sparse set: the passable cells in the order given, the start if it is not one of them, and
// one blocked node that stands for every other cell.
class BotPathSearch::Sparse {
  public:
    Sparse(const CellMap<std::int32_t>& index, std::int32_t elsewhere)
        : index_(index), elsewhere_(elsewhere) {}
    std::int32_t NodeOf(Cell c) const {
        const std::int32_t* o = index_.Find(c);
        return o ? *o : elsewhere_;
    }
    void Neighbours(std::int32_t, Cell c, std::int32_t (&out)[4]) const {
        Cell around[4];
        SideNeighbours(c, around);
        for (int k = 0; k < 4; ++k) out[k] = NodeOf(around[k]);
    }

  private:
    const CellMap<std::int32_t>& index_;
    std::int32_t elsewhere_;
};

bool BotPathSearch::FindPath(Cell start, Cell moveToCell, std::vector<Cell>& pathToMove) {
    moveToCell_ = moveToCell;
    met_ = false;
    pathToMove.clear();
    recordedCount_ = 0;
    priceMapStale_ = true;
    const std::size_t n = free_.size();
    if (recorded_.size() < n + 5) recorded_.resize(n + 5);

    std::int64_t x0 = n ? free_[0].x : 0, x1 = x0, y0 = n ? free_[0].y : 0, y1 = y0;
    for (const Cell& c : free_) {
        x0 = std::min<std::int64_t>(x0, c.x);
        x1 = std::max<std::int64_t>(x1, c.x);
        y0 = std::min<std::int64_t>(y0, c.y);
        y1 = std::max<std::int64_t>(y1, c.y);
    }
    const std::int64_t w = x1 - x0 + 5, h = y1 - y0 + 5;
    // A grid when the box is at most about four times the set (a board with holes and islands), else a hash.
    const auto limit = static_cast<std::int64_t>(4 * n + 1024);
    if (n > 0 && w <= limit && h <= limit && w * h <= limit) {
        const Grid grid(x0 - 2, y0 - 2, w, h);
        price_.assign(static_cast<std::size_t>(w * h), kBlocked);
        for (const Cell& c : free_) price_[static_cast<std::size_t>(grid.NodeOf(c))] = kOpen;
        const std::int32_t startNode = grid.StartNode(start);
        if (startNode != kNoNode) {
            CheckNearbyCells(grid, startNode, start, pathToMove);
        } else {
            // Too far from every passable cell to have one as a neighbour: the first wave expands nothing,
            // and only a search for the start's own cell meets its target.
            recorded_[recordedCount_++] = {kNoNode, start, 0};
            if (start == moveToCell_) {
                pathToMove.assign(2, start);
                met_ = true;
            }
        }
    } else {
        sparseIndex_.Clear();
        sparseIndex_.Reserve(n + 1);
        for (std::size_t i = 0; i < n; ++i) sparseIndex_.AddNew(free_[i], static_cast<std::int32_t>(i));
        if (!sparseIndex_.Contains(start)) sparseIndex_.Add(start, static_cast<std::int32_t>(n));
        price_.assign(n + 2, kOpen);
        price_[n] = kBlocked;      // the start, when it is not passable, until it is recorded
        price_[n + 1] = kBlocked;  // every cell without a node
        const Sparse sparse(sparseIndex_, static_cast<std::int32_t>(n + 1));
        CheckNearbyCells(sparse, sparse.NodeOf(start), start, pathToMove);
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
