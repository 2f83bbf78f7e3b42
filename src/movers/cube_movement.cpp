// The sliding cube every mover is built on.
//
// What it must do: turn the steering vector `MovementVector` into one of the four board directions, step
// cell by cell while `Control` is on, refuse steps towards holes, occupied tiles and tiles the paint mode
// forbids, stun whoever the paint mode says (itself on its own trail, the rival on the rival's trail, only
// when `InstantPaint` is off), mark the tile it is on or heading for (`LastBlock` / `PlayerOnWay`), ask the
// board for a capture once it is back on its own ground after heading for an empty tile, and carry out a
// stun: back to the last safe cell, trail wiped at the end of that frame, 2 s without moving.
//
// Assumptions: the board lies in the x/z plane, a cell (x, y) is the world point (x, 0, y); the painter
// (a child object with a `TriggerPainter`) stores itself in `TriggerPainter` on its first frame and writes
// `continueSliding` from its contact reports; `Field::Instance` and `Game::Instance` are the scene's board
// and match controller. Sound and haptics may be absent and are skipped then.
//
// Algorithm: three routines per mover. The first-frame routine calls `Initalistion` at the end of frame 1
// and records the start tile two ends of frame later. The stepping routine `Movement` runs one pass per
// step: pick the direction, look at the target tile, either stand one frame (blocked, with a pending
// capture check) or mark the tile and interpolate from start to target at `cubeSpeed` steps per second,
// then check for a capture and rest one frame. The cool-down routine holds `cantMove` for 2 s after the
// end of the stun frame. All tile references kept across frames are `Ref`s.
#include "movers/cube_movement.h"

#include <cmath>

#include "board/field.h"
#include "match/game.h"
#include "movers/trigger_painter.h"
#include "services/sound_manager.h"
#include "services/vibration_singletone.h"

namespace fc {

namespace {
constexpr float kSteerDeadZone = 0.3f;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

int StateNumber(BlockState s) {
    return static_cast<int>(s);
}
}  // namespace

// ------------------------------------------------------------------------------------------- properties
void CubeMovement::Control(bool value) {
    const bool changed = value != _control;
    _control = value;
    if (changed && engine::TraceOn()) {
        const int state = TriggerPainter ? StateNumber(TriggerPainter->PaintTo) : -1;
        engine::Emit("control", {{"state", state}, {"value", value}});
    }
    if (value) {
        StopRoutine(movementRoutine);
        movementRoutine = StartRoutine(Movement());
    } else if (IsRunning(movementRoutine)) {
        // Freeze where the cube is, even between two cells; the stale handle stays stored.
        engine::RoutineHandle running = movementRoutine;
        StopRoutine(running);
    }
}

void CubeMovement::LastBlock(BlockT* value) {
    if (lastBlock == engine::Ref<BlockT>(value)) return;
    if (BlockT* current = lastBlock.Get()) current->PlayerOnWay = nullptr;
    lastBlock = value;
    if (value) value->PlayerOnWay = this;
}

// ------------------------------------------------------------------------------------------- positions
Cell CubeMovement::CellPosition() const {
    const engine::Vec3 p = transform().position();
    return Cell(BlockT::RoundHalfEven(p.x), BlockT::RoundHalfEven(p.z));
}

engine::Vec3 CubeMovement::RoundVector3(engine::Vec3 toRound) {
    return {static_cast<float>(BlockT::RoundHalfEven(toRound.x)),
            static_cast<float>(BlockT::RoundHalfEven(toRound.y)),
            static_cast<float>(BlockT::RoundHalfEven(toRound.z))};
}

// ------------------------------------------------------------------------------------------- hooks
void CubeMovement::OnEnable() {
    lastSafeCell = CellPosition();
}

void CubeMovement::Start() {
    StartRoutine(FirstFrame());
}

engine::Routine CubeMovement::FirstFrame() {
    co_await engine::EndOfFrame();
    Initalistion();
    co_await engine::EndOfFrame();
    co_await engine::EndOfFrame();
    // The placer has put the cube on its start by now.
    LastBlock(Field::Instance ? Field::Instance->ReturnBlock(CellPosition()) : nullptr);
    lastSafeCell = CellPosition();
}

// ------------------------------------------------------------------------------------------- steering
void CubeMovement::PickDirection() {
    if (MovementVector.Length() <= kSteerDeadZone) return;
    // Signed angle from forward (0, 0, 1) to (x, 0, y) about up, positive towards +x. Computed in double
    // and rounded once, so that exact diagonals give exactly 45 and 135 degrees.
    const double theta =
        std::atan2(static_cast<double>(MovementVector.x), static_cast<double>(MovementVector.y));
    angle = static_cast<float>(theta * kRadToDeg);
    const float a = std::fabs(angle);
    if (a <= 45.0f) {
        _pickDirection = kForward;
    } else if (a >= 135.0f) {
        _pickDirection = kBack;
    } else if (angle > 0) {
        _pickDirection = kRight;
    } else if (angle < 0) {
        _pickDirection = kLeft;
    }
}

// ------------------------------------------------------------------------------------------- stepping
engine::Routine CubeMovement::Movement() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    for (;;) {
        // 1. Stunned: hold still.
        if (cantMove) {
            MovementVector = {0, 0};
            co_await engine::NextFrame();
            continue;
        }
        // 2.-3. Direction and target tile.
        PickDirection();
        movementTimer = 0;
        const engine::Vec3 start = transform().position();
        const engine::Vec3 target = RoundVector3(start + _pickDirection);
        engine::Ref<BlockT> targetBlock =
            Field::Instance ? Field::Instance->ReturnBlock(BlockT::RoundVector3ToCell(target)) : nullptr;
        const BlockState trail = TriggerPainter->PaintTo;
        const BlockState solid = BlockT::BlockPlayerSwitch(trail);
        const BlockState rivalTrail = BlockT::BlockTeamSwitch(trail);

        const BlockState s = targetBlock ? targetBlock->CurrentState() : BlockState::Empty;

        // 4. Blocked?
        bool blocked = !targetBlock;
        if (!blocked) {
            if (targetBlock->PlayerOnWay) {
                blocked = true;
            } else if (s != BlockState::Empty && s != solid) {
                if (BlockT::InstantPaint)
                    blocked = s != trail;
                else
                    blocked = s != BlockState::Player1Painting && s != BlockState::Player2Painting;
            }
        }
        // 5. Stand one frame; a pending capture runs here.
        if (blocked) {
            CheckForField();
            _pickDirection = {0, 0, 0};
            co_await engine::NextFrame();
            continue;
        }
        // 6. Stuns of the trail mode.
        if (!BlockT::InstantPaint) {
            if (s == rivalTrail && Game::Instance) {
                if (CubeMovement* rival = Game::Instance->FirstPlayerWith(targetBlock->CurrentState()))
                    rival->Respawn();
            }
            if (targetBlock && targetBlock->CurrentState() == trail) Respawn();
        }
        // 7.-8. Mark the tile; arm the capture check when heading for an empty tile.
        LastBlock(targetBlock.Get());
        if (targetBlock && targetBlock->CurrentState() == BlockState::Empty) _allowedToCheck = true;

        // 9. Slide; a stun of this cube sets movementTimer to 1 and ends the slide where it stands.
        while (movementTimer < 1) {
            movementTimer += engine::DeltaTime() * cubeSpeed;
            transform().SetPosition(start + (target - start) * engine::Clamp01(movementTimer));
            PickDirection();
            co_await engine::NextFrame();
        }
        // 10. End of the step.
        if (continueSliding) {
            if (targetBlock && targetBlock->CurrentState() == solid) CheckForField();
        } else {
            CheckForField();
        }
        // 11. Rest one frame on the cell.
        co_await engine::NextFrame();
    }
}

void CubeMovement::CheckForField() {
    if (!_allowedToCheck) return;
    _allowedToCheck = false;
    lastSafeCell = CellPosition();
    if (Field::Instance) Field::Instance->CheckForPainted(TriggerPainter->PaintTo, false, true, true);
}

// ------------------------------------------------------------------------------------------- the stun
void CubeMovement::Respawn() {
    if (VibrationSingletone::Instance) VibrationSingletone::Instance->Vibrate();
    if (SoundManager::Instance)
        SoundManager::Instance->PlaySound(SoundName::Stun, gameObject(), false, false);
    const engine::Vec3 here = transform().position();
    if (deathParticles) {
        engine::GameObject& burst = engine::Instantiate(*deathParticles, here);
        engine::Destroy(burst, 3.0f);
    }
    MovementVector = {0, 0};
    movementTimer = 1;
    if (BlockT* last = lastBlock.Get()) last->CurrentState(BlockState::Empty);
    if (Field::Instance) {
        if (BlockT* under = Field::Instance->ReturnBlock(CellPosition()))
            under->CurrentState(BlockState::Empty);
        if (BlockT* under = Field::Instance->ReturnBlock(BlockT::RoundVector3ToCell(here)))
            under->CurrentState(BlockState::Empty);
        LastBlock(Field::Instance->ReturnBlock(lastSafeCell));
    }
    if (engine::TraceOn()) {
        const Cell from = CellPosition();
        const int state = TriggerPainter ? StateNumber(TriggerPainter->PaintTo) : -1;
        engine::Emit("stun", {{"state", state},
                              {"x", from.x},
                              {"y", from.y},
                              {"to_x", lastSafeCell.x},
                              {"to_y", lastSafeCell.y}});
    }
    transform().SetPosition({static_cast<float>(lastSafeCell.x), 0, static_cast<float>(lastSafeCell.y)});
    if (IsRunning(cooldownRoutine)) StopRoutine(cooldownRoutine);
    cooldownRoutine = StartRoutine(CoolDown());
}

engine::Routine CubeMovement::CoolDown() {
    if (starsParticles) starsParticles->Play();
    cantMove = true;
    co_await engine::EndOfFrame();
    if (Field::Instance) Field::Instance->EmptyCells(TriggerPainter->PaintTo);
    co_await engine::WaitForSeconds(CoolDownRespawn);
    cantMove = false;
    if (starsParticles) starsParticles->Stop();
    cooldownRoutine = engine::RoutineHandle{};
}

}  // namespace fc
