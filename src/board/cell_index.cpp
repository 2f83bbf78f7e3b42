// Building the cell index (cell_index.h): one pass for the bounding box, then either the grid's size or the
// hash map filled in the order given.
#include "board/cell_index.h"

#include <algorithm>

namespace fc {

void CellIndex::Build(const std::vector<Cell>& cells, std::int32_t margin) {
    sparse_.Clear();
    dense_ = true;
    minX_ = minY_ = 0;
    w_ = h_ = 0;
    positions_ = 0;
    const std::size_t n = cells.size();
    if (n == 0) return;
    std::int64_t minX = cells[0].x, maxX = minX, minY = cells[0].y, maxY = minY;
    for (const Cell& c : cells) {
        minX = std::min<std::int64_t>(minX, c.x);
        maxX = std::max<std::int64_t>(maxX, c.x);
        minY = std::min<std::int64_t>(minY, c.y);
        maxY = std::max<std::int64_t>(maxY, c.y);
    }
    const std::int64_t w = maxX - minX + 1 + 2 * std::int64_t{margin};
    const std::int64_t h = maxY - minY + 1 + 2 * std::int64_t{margin};
    const std::int64_t limit =
        std::min<std::int64_t>(4 * static_cast<std::int64_t>(n) + 4096, std::int64_t{1} << 26);
    if (w <= limit && h <= limit && w * h <= limit) {
        minX_ = minX - margin;
        minY_ = minY - margin;
        w_ = static_cast<std::uint64_t>(w);
        h_ = static_cast<std::uint64_t>(h);
        positions_ = static_cast<std::size_t>(w * h);
        return;
    }
    dense_ = false;
    positions_ = n;
    sparse_.Reserve(n);
    for (std::size_t k = 0; k < n; ++k) sparse_.AddNew(cells[k], static_cast<std::int32_t>(k));
}

}  // namespace fc
