// The unplayable-board check (what and why: level_problems.h).
#include "scene/level_problems.h"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace scene {

namespace {

std::int64_t Key(int x, int y) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 |
                                     static_cast<std::uint32_t>(y));
}

std::string CellText(GridPos c) {
    std::string s = "(";  // appended piece by piece: g++ 12 at -O3 warns falsely about "(" + string
    s += std::to_string(c.x);
    s += ", ";
    s += std::to_string(c.y);
    s += ')';
    return s;
}

}  // namespace

std::vector<std::string> FindLevelProblems(const LevelDesc& level) {
    std::vector<std::string> out;
    if (level.generateDefault) return out;  // a full rectangle of empty tiles
    std::unordered_map<std::int64_t, int> state;
    state.reserve(level.tiles.size() * 2);
    for (const auto& t : level.tiles) state[Key(t.cell.x, t.cell.y)] = t.state;
    auto at = [&](int x, int y) -> std::optional<int> {
        const auto it = state.find(Key(x, y));
        if (it == state.end()) return std::nullopt;
        return it->second;
    };
    const int dx[4] = {0, 0, -1, 1}, dy[4] = {1, -1, 0, 0};
    std::unordered_map<std::int64_t, bool> reached;
    std::vector<std::string> walled;
    for (const auto& placer : level.placers) {
        const bool player = placer.state == 3;
        const int rivalGround = player ? 2 : 1;
        std::vector<GridPos> queue{placer.cell};
        std::unordered_map<std::int64_t, bool> seen{{Key(placer.cell.x, placer.cell.y), true}};
        bool empty = false;
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const GridPos c = queue[q];
            const auto s = at(c.x, c.y);
            if (s && *s == 0) empty = true;
            reached[Key(c.x, c.y)] = true;
            for (int k = 0; k < 4; ++k) {
                const GridPos n{c.x + dx[k], c.y + dy[k]};
                const auto ns = at(n.x, n.y);
                if (!ns || *ns == rivalGround || seen.count(Key(n.x, n.y))) continue;
                seen[Key(n.x, n.y)] = true;
                queue.push_back(n);
            }
        }
        if (!empty)
            walled.push_back(std::string(player ? "the player" : "the bot") +
                             " is walled in from the start: no empty tile can be reached from its start at " +
                             CellText(placer.cell));
    }
    // Empty tiles neither side reaches, one message per 4-connected group (in tile order).
    std::unordered_map<std::int64_t, bool> grouped;
    for (const auto& t : level.tiles) {
        const std::int64_t k0 = Key(t.cell.x, t.cell.y);
        if (t.state != 0 || reached.count(k0) || grouped.count(k0)) continue;
        std::vector<GridPos> group{t.cell};
        grouped[k0] = true;
        for (std::size_t q = 0; q < group.size(); ++q) {
            for (int k = 0; k < 4; ++k) {
                const GridPos n{group[q].x + dx[k], group[q].y + dy[k]};
                const auto ns = at(n.x, n.y);
                const std::int64_t kn = Key(n.x, n.y);
                if (!ns || *ns != 0 || reached.count(kn) || grouped.count(kn)) continue;
                grouped[kn] = true;
                group.push_back(n);
            }
        }
        std::string msg = std::to_string(group.size()) +
                          (group.size() == 1 ? " empty tile that no mover can ever reach: "
                                             : " empty tiles that no mover can ever reach: ");
        for (std::size_t i = 0; i < group.size() && i < 8; ++i) {
            if (i) msg += ' ';
            msg += CellText(group[i]);
        }
        if (group.size() > 8) msg += " ...";
        msg += " (walled off by holes and the sides' ground)";
        out.push_back(msg);
    }
    out.insert(out.end(), walled.begin(), walled.end());
    return out;
}

}  // namespace scene
