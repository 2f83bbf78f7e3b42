// The menu hub: shows and stores the sound and vibration switches, hides the sliding panels when the match
// starts and shows the restart panel after a loss.
#pragma once

#include "platform/engine.h"

namespace fc {

class MenuControl : public engine::Component {
public:
    static inline thread_local engine::Ref<MenuControl> Instance;
    void GameStart();
    void GameEnd();
    void Awake() override;
};

}  // namespace fc
