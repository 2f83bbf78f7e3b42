// The rival's mover: a sliding cube (CubeMovement) steered by a planner instead of a player. A planning
// routine picks a target every few seconds (a random empty cell, or else the nearest idle pickup on its own
// ground), the flood search (bot_path.h) turns it into a route, and a follower routine drives along the
// route by writing MovementVector. Every state it uses comes from its painter's trail state, so the same
// class drives either side (the rival's cube, and the player's cube under the autopilot).
#pragma once

#include <vector>

#include "board/cell.h"
#include "movers/bot_path.h"
#include "movers/cube_movement.h"

namespace fc {

class Field;
class BonusPick;

class BotCubeMovement : public CubeMovement {
  public:
    // The current route: the start cell, one cell per step, the target twice. Consumed from the front.
    std::vector<Cell> PathToMove;

    void Update() override;

    // Prices of the last search, ascending, ties in recording order. For inspection only: nothing in the
    // game reads it, so it is put together only when asked for.
    const CellMap<int>& CheckedCellDebug() const { return search_.PriceMap(); }

    // Read-only views for traces and tests.
    bool FollowerRunning() const { return IsRunning(followWayRoutine); }
    int CantFindWay() const { return cantFindWay; }

  protected:
    void Initalistion() override;

  private:
    void PickNewRandomWay();
    void PickBonusWay();
    BonusPick* ReturnNearBonus() const;
    engine::Routine PickNewWay();
    engine::Routine FollowWay();
    void FindPath(Cell moveToCell);

    engine::Ref<Field> _field;
    engine::RoutineHandle followWayRoutine;
    int cantFindWay = 0;  // planning routine: attempts since the last one that began with a route
    BotPathSearch search_;
};

}  // namespace fc
