// Sound playback for the game's named sounds. The scene has at most one; callers reach it through
// SoundManager::Instance and skip the call when it is absent.
#pragma once

#include <string>

#include "platform/engine.h"

namespace fc {

enum class SoundName { Fill, Stun, BonusMans, BonusFill, Win, Lose };
const char* SoundNameText(SoundName s);

class SoundManager : public engine::Component {
public:
    static inline thread_local engine::Ref<SoundManager> Instance;
    // Plays `sound` on `source`; randomPitch varies the pitch, createObject plays it on a carrier object.
    void PlaySound(SoundName sound, engine::GameObject& source, bool randomPitch, bool createObject);
    void Awake() override;
};

}  // namespace fc
