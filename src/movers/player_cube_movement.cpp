// The player's cube: steering from the on-screen joystick and, off mobile, the keyboard axes.
//
// What it must do, every frame tick from the first frame on: take the joystick's direction as
// `MovementVector` when it is longer than 0.3 (a released joystick leaves the vector as it was), add the
// named axes "Horizontal" and "Vertical" to the vector when not on a mobile platform (added, not assigned:
// on a desktop the vector grows while a key is held, and a new key takes over only once its sum outweighs
// the old one at the 45 degree switch of `PickDirection`), restart the level on R and quit on Escape.
//
// Assumptions: `isMobile` is read from the platform by `Initalistion`, which the base calls at the end of
// the first frame, so the axes are added in the first frame on every platform. The joystick is authored
// (`joystik`); without one only the axes steer. The tick steers; only the base's stepping routine moves.
#include "movers/player_cube_movement.h"

#include "match/game.h"

namespace fc {

void PlayerCubeMovement::Initalistion() {
    isMobile = engine::GetInput().isMobile;
}

void PlayerCubeMovement::Update() {
    const engine::InputState& input = engine::GetInput();
    if (joystik) {
        const engine::Vec2 direction = joystik->Direction();
        if (direction.Length() > 0.3f) MovementVector = direction;
    }
    if (!isMobile) {
        MovementVector.x += input.GetAxis("Horizontal");
        MovementVector.y += input.GetAxis("Vertical");
    }
    if (input.KeyDown(engine::Key::R) && Game::Instance) Game::Instance->LevelRestart();
    if (input.KeyDown(engine::Key::Escape)) engine::QuitApplication();
}

}  // namespace fc
