// The start marker of a mover.
//
// What it must do: one frame after its own first frame (so that the painters, which register their movers
// on their first frame, have done so) move every registered mover whose painter paints `PlayerState` onto
// the placer's world position, all three coordinates, rotation untouched, in registration order; then
// destroy its own object 0.1 s later. A solid `PlayerState` never matches, since painters carry trail
// states; a placer that matches nothing still removes itself.
//
// Assumptions: `Game::Instance->players` is the registry of movers; a mover whose painter has not stored
// itself yet is skipped. The mover records its start cell at the end of its own third frame, so a placer
// must start in the same frame as the mover it places.
#include "movers/player_placer.h"

#include "match/game.h"
#include "movers/cube_movement.h"
#include "movers/trigger_painter.h"

namespace fc {

void PlayerPlacer::Start() {
    StartRoutine(FirstFrame());
}

engine::Routine PlayerPlacer::FirstFrame() {
    co_await engine::NextFrame();
    if (Game::Instance) {
        const engine::Vec3 place = transform().position();
        for (const auto& [moverRef, state] : Game::Instance->players) {
            CubeMovement* mover = moverRef.Get();
            if (!mover || !mover->TriggerPainter) continue;
            if (mover->TriggerPainter->PaintTo == PlayerState) mover->transform().SetPosition(place);
        }
    }
    engine::Destroy(gameObject(), 0.1f);
}

}  // namespace fc
