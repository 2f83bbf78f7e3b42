// The depth-first walk over the board's mirror that both of its searches use: the capture check's region
// search (field_capture.cpp) and the reachable-area search (field_queries.cpp). Included by those two files
// only.
//
// What it must do: visit cells in exactly the order of the recursive search "enter a cell, then for each of
// its neighbours (x, y+1), (x, y-1), (x-1, y), (x+1, y) in turn, if it may still be entered, search from
// it": the whole branch through one neighbour is finished before the next neighbour is looked at.
//
// Algorithm: an explicit stack (so a 512 x 512 board cannot overflow the call stack) of frames, each a cell
// and the set of its neighbours that could be entered when the cell was reached (bit i for neighbour i,
// given by `pending`). A frame takes them in the fixed order and tests each again, for the search's mark,
// when its turn comes, since an earlier branch may have reached it meanwhile. States do not change during a
// search and marks are only added, so a neighbour outside the set can never become enterable. `enter(cell,
// position)` runs on reaching a cell (the start included, whose position may be -1) and must set the mark.
#pragma once

#include <bit>

#include "board/field.h"

namespace fc {

template <class Enter, class Pending>
bool Field::WalkDepthFirst(Cell start, std::uint8_t mark, Enter&& enter, Pending&& pending) {
    enter(start, Position(start));
    bool stepped = false;
    stack_.clear();
    stack_.push_back({start, pending(start)});
    while (!stack_.empty()) {
        Frame& top = stack_.back();
        if (top.pending == 0) {
            stack_.pop_back();
            continue;
        }
        const auto i = static_cast<std::int32_t>(std::countr_zero(top.pending));
        top.pending &= top.pending - 1;
        const Cell n = Neighbour(top.cell, i);
        const std::int64_t g = Position(n);
        if (Marked(g, mark)) continue;  // an earlier branch got there first
        stepped = true;
        enter(n, g);
        stack_.push_back({n, pending(n)});  // `top` is not used after this
    }
    return stepped;
}

}  // namespace fc
