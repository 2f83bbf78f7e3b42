// The painter a mover carries on a child object.
//
// What it must do: on its first frame register its mover (the `CubeMovement` on the parent object) with
// the match as (mover, `PaintTo`) and store itself in the mover's `TriggerPainter`; on every contact-begin
// with a tile tell the mover whether that tile already was its trail (`continueSliding`), paint every tile
// that is not the mover's own ground in the trail state and push its cell to the front of
// `Last3PaintedBlocks` (at most three, newest first); collect any pickup it touches; and, while contact-stay
// reports keep coming without a new tile being entered, turn the tile last entered into the mover's ground
// once the stay timer passes 1 (half a time step per report, so about 2 s with one overlapped collider).
//
// Assumptions: the trigger collider on this object is a moving `BoxCollider`; its size decides which tiles
// it touches (scene content: (0.4, 0.4, 0.4) against tiles of (1, 0.2, 1) gives exactly one contact-begin
// per tile entered at a cell step). The painter acts whether or not the match runs.
//
// Data: `NewBlock` is the tile of the latest contact-begin, `currentStayBlock` the tile the stay timer
// counts for; both are `Ref`s and compared by identity, never by raw pointer.
#include "movers/trigger_painter.h"

#include "bonuses/bonus_pick.h"
#include "match/game.h"
#include "movers/cube_movement.h"

namespace fc {

void TriggerPainter::Start() {
    engine::Transform* parent = transform().parent();
    _currentCubeMovement = parent ? parent->gameObject().GetComponent<CubeMovement>() : nullptr;
    CubeMovement* mover = _currentCubeMovement.Get();
    if (!mover) {
        engine::LogError("TriggerPainter on '" + gameObject().name() +
                         "': no CubeMovement on the parent object");
        return;
    }
    if (Game::Instance) Game::Instance->Register(*mover, PaintTo);
    mover->TriggerPainter = this;
}

void TriggerPainter::OnContactBegin(engine::BoxCollider& other) {
    engine::GameObject& object = other.gameObject();
    if (BlockT* tile = object.GetComponent<BlockT>()) {
        NewBlock = tile;
        const BlockState s = tile->CurrentState();
        if (CubeMovement* mover = _currentCubeMovement.Get())
            mover->continueSliding = !(s != BlockState::Empty && s == PaintTo);
        if (BlockT::BlockPlayerSwitch(s) != PaintTo) {
            tile->CurrentState(PaintTo);
            Last3PaintedBlocks.insert(Last3PaintedBlocks.begin(), tile->CurrentCell);
            if (Last3PaintedBlocks.size() > 3) Last3PaintedBlocks.pop_back();
        }
    }
    if (BonusPick* pick = object.GetComponent<BonusPick>()) pick->ClearPickUp(PaintTo);
}

void TriggerPainter::OnContactStay(engine::BoxCollider& /*other*/) {
    if (!currentStayBlock) {
        currentStayBlock = NewBlock;
        return;
    }
    if (currentStayBlock == NewBlock) {
        timer += engine::DeltaTime() * 0.5f;
        if (timer <= 1) return;
        const BlockState solid = BlockT::BlockPlayerSwitch(PaintTo);
        if (currentStayBlock->CurrentState() != solid) currentStayBlock->CurrentState(solid);
        timer = 0;
        return;
    }
    currentStayBlock = NewBlock;
    timer = 0;
}

}  // namespace fc
