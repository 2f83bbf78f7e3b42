// Names of the tile states, for log lines and traces. The five enumerators print as written in the code;
// any other value (one that the game's own operations never produce, but an authored tile might carry)
// prints as its decimal number, so that a damaged state is still recognisable in a log. That text lives in
// a per-thread buffer that holds the last such name, which is enough for a caller that appends it at once.
// Also the flat x, y list of cells that trace events carry.
#include "board/cell.h"

#include <cstdio>

namespace fc {

const char* BlockStateName(BlockState s) {
    static constexpr const char* kNames[] = {"Empty", "Player1", "Player2", "Player1Painting",
                                             "Player2Painting"};
    const auto v = static_cast<std::int32_t>(s);
    if (v >= 0 && v < 5) return kNames[v];
    thread_local char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(v));
    return buffer;
}

std::vector<std::int64_t> FlatCells(const std::vector<Cell>& cells) {
    std::vector<std::int64_t> flat;
    flat.reserve(cells.size() * 2);
    for (const Cell& c : cells) {
        flat.push_back(c.x);
        flat.push_back(c.y);
    }
    return flat;
}

}  // namespace fc
