// Names of the tile states, for log lines and traces. The five enumerators print as written in the code;
// any other value (one that the game's own operations never produce, but an authored tile might carry)
// prints as its decimal number, so that a damaged state is still recognisable in a log. That text lives in
// a per-thread buffer that holds the last such name, which is enough for a caller that appends it at once.
#include "board/cell.h"

#include <cstdio>

namespace fc {

const char* BlockStateName(BlockState s) {
    switch (s) {
        case BlockState::Empty:
            return "Empty";
        case BlockState::Player1:
            return "Player1";
        case BlockState::Player2:
            return "Player2";
        case BlockState::Player1Painting:
            return "Player1Painting";
        case BlockState::Player2Painting:
            return "Player2Painting";
    }
    thread_local char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(s));
    return buffer;
}

}  // namespace fc
