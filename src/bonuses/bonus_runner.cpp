// A runner released by a collected pickup.
//
// What it must do: on creation find its body (the first skinned mesh renderer on its object or its
// children); on its first frame find its navigation agent; every frame keep the agent's destination on the
// target tile and test for arrival; on arrival (straight-line distance in all three axes strictly below
// `destinationReachedTreshold`) play "BonusFill", leave a `blowUp` burst for 3 seconds, leave the scene, take
// the tile's point off its owner, clear the tile to Empty and free it. A contact with a tile of the same
// state as its target that no runner is heading for and that holds no pickup makes that tile the new target
// (freeing the old one) and tests for arrival at once. A runner whose target tile is gone removes itself.
//
// Assumptions: the pickup sets `targetBlock` and `Stat` right after the copy, before the runner's first
// frame. The runner carries a moving trigger collider, so it hears contact-begin with the tiles it walks
// over. The agent and the body are authored content; without them the runner does not walk or is not
// coloured, and everything else still holds.
//
// Data: `arrived_` guards against a second arrival within the frame in which the runner was destroyed
// (it is still alive until the end of that frame).
#include "bonuses/bonus_runner.h"

#include <memory>

#include "services/sound_manager.h"

namespace fc {

namespace {

engine::MeshRenderer* FirstSkinned(const engine::GameObject& o) {
    if (!o.activeInHierarchy()) return nullptr;
    for (const auto& c : o.components())
        if (auto* r = dynamic_cast<engine::MeshRenderer*>(c.get()); r && r->skinned) return r;
    for (std::size_t i = 0; i < o.transform().childCount(); ++i)
        if (engine::MeshRenderer* r = FirstSkinned(o.transform().GetChild(i).gameObject())) return r;
    return nullptr;
}

}  // namespace

void BonusHumanRun::Stat(BlockState value) {
    _stat = value;
    if (engine::MeshRenderer* r = renderer.Get()) {
        engine::Material m = r->material ? *r->material : engine::Material{"runner", {1, 1, 1, 1}};
        m.color = BlockT::ReturnBlockColor(value);
        r->material = std::make_shared<const engine::Material>(std::move(m));
    }
}

void BonusHumanRun::Awake() {
    renderer = FirstSkinned(gameObject());
}

void BonusHumanRun::Start() {
    agent = GetComponent<engine::NavMeshAgent>();
}

void BonusHumanRun::Update() {
    if (arrived_) return;
    BlockT* target = targetBlock.Get();
    if (!target) {
        engine::Destroy(gameObject());
        return;
    }
    if (engine::NavMeshAgent* a = agent.Get()) a->SetDestination(target->transform().position());
    CheckDestinationReached();
}

void BonusHumanRun::CheckDestinationReached() {
    BlockT* target = targetBlock.Get();
    if (arrived_ || !target) return;
    const engine::Vec3 here = transform().position();
    const float d = (here - target->transform().position()).Length();
    if (!(d < destinationReachedTreshold)) return;
    arrived_ = true;
    if (SoundManager::Instance)
        SoundManager::Instance->PlaySound(SoundName::BonusFill, gameObject(), true, true);
    if (blowUp) {
        engine::GameObject& burst = engine::Instantiate(*blowUp, here, blowUp->eulerAngles);
        engine::Destroy(burst, 3.0f);
    }
    engine::Destroy(gameObject());
    if (engine::TraceOn())
        engine::Emit("runner_arrive", {{"x", target->CurrentCell.x},
                                       {"y", target->CurrentCell.y},
                                       {"from", static_cast<int>(target->CurrentState())},
                                       {"who", static_cast<int>(_stat)}});
    target->Cleared();
    target->CurrentState(BlockState::Empty);
    target->StickManOnWay = false;
}

void BonusHumanRun::OnContactBegin(engine::BoxCollider& other) {
    if (arrived_) return;
    BlockT* tile = other.gameObject().GetComponent<BlockT>();
    BlockT* target = targetBlock.Get();
    if (!tile || !target) return;
    if (tile->CurrentState() != target->CurrentState() || tile->StickManOnWay || tile->ContainBonus) return;
    target->StickManOnWay = false;
    tile->StickManOnWay = true;
    targetBlock = tile;
    if (engine::TraceOn())
        engine::Emit("runner_retarget", {{"x", tile->CurrentCell.x},
                                         {"y", tile->CurrentCell.y},
                                         {"from_x", target->CurrentCell.x},
                                         {"from_y", target->CurrentCell.y}});
    CheckDestinationReached();
}

}  // namespace fc
