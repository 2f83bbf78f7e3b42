// A dice pickup standing on a tile: collected by a touching cube, it releases runners toward the rival's
// nearest tiles, takes the collector's ground for itself and its tile, rolls a new number and cools down.
#pragma once

#include "board/cell.h"
#include "platform/engine.h"

namespace fc {

class BonusPick : public engine::Component {
public:
    // Collects the pickup for the trail state `paintTo` (ignored after the level ended or while taken).
    void ClearPickUp(BlockState paintTo);
};

}  // namespace fc
