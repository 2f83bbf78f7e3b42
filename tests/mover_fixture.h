// Movers for tests: a player cube whose protected steering rule can be called directly.
#pragma once

#include "movers/player_cube_movement.h"

namespace movers_test {

// The player's cube with PickDirection and RoundVector3 opened up for tests; otherwise unchanged.
class ProbePlayer : public fc::PlayerCubeMovement {
  public:
    using fc::CubeMovement::PickDirection;
    static engine::Vec3 Round(engine::Vec3 v) { return RoundVector3(v); }
};

}  // namespace movers_test
