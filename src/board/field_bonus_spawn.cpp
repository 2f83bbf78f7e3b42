// Pickups placed on the two sides' ground during a level.
//
// What it must do: `SpawnBonusForPlayers` puts one copy of the pickup template `bonus` on a random tile of
// side 1's solid ground, then one on side 2's; a side with fewer than two solid tiles gets none, and the
// side's last solid tile in registration order is never chosen (the index is drawn from [0, n - 1)). The
// timed routine `SpawnBonusRoutine` waits 6 seconds, then spawns again and again with gaps that grow by 2
// seconds each time: spawns at 6, 14, 24, 36, 50 ... seconds after it started. It never looks at the match
// and runs until the board leaves the scene. Spawning never changes `BonusFight`, which the board decided
// on its second frame.
//
// Assumptions: nothing of the game starts the routine; a level that asks for timed spawning has it started
// by its level settings when the level is chosen (src/scene/level_settings.cpp). No test is made for a
// pickup or a mover already on the chosen tile: a second pickup on a tile takes over the tile's
// `ContainBonus` when it binds. Without a `bonus` template the draw still happens but nothing is copied.
//
// Algorithm: one filter pass over the registry (`ReturnSpecificBlocks`, registration order), one random
// integer, one walk to the chosen entry.
#include <cstdint>

#include "board/field.h"

namespace fc {

namespace {

void SpawnBonusOn(Field& field, BlockState fieldState) {
    const Field::BlockMap cells = field.ReturnSpecificBlocks(fieldState);
    const int n = static_cast<int>(cells.Count());
    if (n < 2) return;
    int i = engine::Rand().Range(0, n - 1);
    for (const Field::BlockMap::Entry& e : cells) {
        if (i-- != 0) continue;
        BlockT* tile = e.value.Get();
        if (!tile) return;
        const engine::Vec3 at = tile->transform().position();
        if (field.bonus) engine::Instantiate(*field.bonus, at, {0, 0, 0});
        if (engine::TraceOn())
            engine::Emit("bonus_spawn", {{"state", static_cast<int>(fieldState)},
                                         {"x", e.key.x},
                                         {"y", e.key.y},
                                         {"copied", static_cast<bool>(field.bonus)}});
        return;
    }
}

}  // namespace

void Field::SpawnBonusForPlayers() {
    SpawnBonusOn(*this, BlockState::Player1);
    SpawnBonusOn(*this, BlockState::Player2);
}

engine::Routine Field::SpawnBonusRoutine() {
    float TimerForBonus = 6;
    co_await engine::WaitForSeconds(TimerForBonus);
    for (;;) {
        TimerForBonus += 2;
        SpawnBonusForPlayers();
        co_await engine::WaitForSeconds(TimerForBonus);
    }
}

}  // namespace fc
