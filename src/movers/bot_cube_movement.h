// The rival's mover. Its planning and path following come with the bot; until then it stands where its
// placer put it and plays no part but its ground.
#pragma once

#include "movers/cube_movement.h"

namespace fc {

class BotCubeMovement : public CubeMovement {
public:
protected:
    void Initalistion() override {}
};

}  // namespace fc
