// One floor tile of the board: its state, the single place where a state change takes effect (credit the
// ledger, swap the material, run the button animation, burst in colour), the occupancy marks that movers,
// runners and pickups set on it, and its registration with the board one frame after its first frame.
// The static switch, colour and rounding operations of the board vocabulary live here too.
#pragma once

#include "board/cell.h"
#include "platform/components.h"
#include "platform/engine.h"

namespace fc {

class CubeMovement;
class BonusPick;

class BlockT : public engine::Component {
  public:
    using BlockState = fc::BlockState;

    // --- static vocabulary ---
    static BlockState BlockPlayerSwitch(BlockState state);
    static BlockState BlockTeamSwitch(BlockState state);
    static engine::Color ReturnBlockColor(BlockState state);
    static Cell RoundVector3ToCell(engine::Vec3 toRound);
    // Round to nearest, halves to even (the rounding every cell computation uses).
    static int RoundHalfEven(float v);

    // Display mode shared by all tiles (process-wide; one per thread so that arena workers stay apart).
    static inline thread_local bool InstantPaint = false;

    // --- fields ---
    BlockState _currentState = BlockState::Empty;  // authored start state; written only through CurrentState
    engine::Ref<CubeMovement> PlayerOnWay;
    bool StickManOnWay = false;
    engine::Ref<BonusPick> ContainBonus;
    engine::TemplateRef paint;  // particle burst template
    Cell CurrentCell{0, 0};
    engine::MaterialRef defaultMaterial;
    std::vector<engine::MaterialRef> playersMaterials;  // four materials
    engine::Ref<engine::MeshRenderer> meshRenderer;
    bool stateIsUp = false;
    engine::Ref<engine::GameObject> cubeToAnimate;
    engine::Vec3 startPosition{0, 0, 0}, startScale{1, 1, 1};
    engine::Vec3 endPosition{0, 0, 0}, endScale{1, 1, 1};
    engine::RoutineHandle AnimateButtonCt;

    // --- operations ---
    BlockState CurrentState() const { return _currentState; }
    void CurrentState(BlockState value);
    void Cleared();
    void AnimateButton(bool up);

    void Start() override;

  private:
    void SpawnParticle();
    void PaintCube();
    engine::Routine AnimateButtonIE(bool up);
    engine::Routine FirstFrame();
};

}  // namespace fc
