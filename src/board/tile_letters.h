// The letters that draw a board as text, one per cell: the level files' grid, the session's board picture
// (`sim --board`) and the tests' pictures all use this one table.
//
// '.' Empty, 'b' Player1 (blue ground), 'r' Player2 (red ground), 'B' Player1Painting (blue trail),
// 'R' Player2Painting (red trail); '-' stands for a cell without a tile. Level files add their own marks on
// top (start placers, pickups), which are not tile states.
#pragma once

#include <array>
#include <utility>

#include "board/cell.h"

namespace fc {

inline constexpr char kNoTileLetter = '-';

inline constexpr std::array<std::pair<char, BlockState>, 5> kTileLetters{{
    {'.', BlockState::Empty},
    {'b', BlockState::Player1},
    {'r', BlockState::Player2},
    {'B', BlockState::Player1Painting},
    {'R', BlockState::Player2Painting},
}};

// The letter of a state; `other` for a state outside the table.
constexpr char TileLetter(BlockState s, char other) {
    for (const auto& [letter, state] : kTileLetters)
        if (state == s) return letter;
    return other;
}

// The state a letter stands for; false when it stands for none.
constexpr bool TileStateOf(char c, BlockState& s) {
    for (const auto& [letter, state] : kTileLetters)
        if (letter == c) {
            s = state;
            return true;
        }
    return false;
}

}  // namespace fc
