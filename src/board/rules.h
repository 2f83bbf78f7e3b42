// Numbers that carry a rule of the board, in one place for the code that applies the rule and the code that
// plans by it (the capture check, the reachable-area search, the bot and the autopilot).
#pragma once

#include <cstdint>

namespace fc {

// Movers wait off the board far along -x. A mover standing at x <= kOffBoardX when its planning would begin
// never plans (the bot), and a reachable-area search that visits a cell with x < kOffBoardX never finds its
// mover walled in.
inline constexpr std::int32_t kOffBoardX = -10;

// A closure fills at most one region of the empty tiles it cut off: the only candidate when it has at most
// kFillAlone tiles, else the smallest of several when it has at most kFillSmallest.
inline constexpr int kFillAlone = 6;
inline constexpr int kFillSmallest = 14;

}  // namespace fc
