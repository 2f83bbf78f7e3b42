// The player's mover: MovementVector is fed every frame from the on-screen joystick and, off mobile, from
// the two named axes; R restarts the level and Escape quits.
#pragma once

#include "movers/cube_movement.h"

namespace fc {

class PlayerCubeMovement : public CubeMovement {
  public:
    engine::Ref<engine::OnScreenJoystick> joystik;  // authored
    void Update() override;
    bool IsMobile() const { return isMobile; }

  protected:
    void Initalistion() override;

  private:
    bool isMobile = false;
};

}  // namespace fc
