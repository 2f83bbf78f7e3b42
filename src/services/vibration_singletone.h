// Haptics: one medium-impact pulse per call when the vibration switch is on.
#pragma once

#include "platform/engine.h"

namespace fc {

class VibrationSingletone : public engine::Component {
public:
    static inline thread_local engine::Ref<VibrationSingletone> Instance;
    void Vibrate();
    void Awake() override;
};

}  // namespace fc
