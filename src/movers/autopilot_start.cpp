// The autopilot's match start (what and why: autopilot_start.h). The frame count is the engine's, which a
// scene reload does not reset, so the start-up is measured from this component's own first tick.
#include "movers/autopilot_start.h"

#include "match/game.h"

namespace fc {

void AutopilotStart::Update() {
    if (done) return;
    if (firstFrame == 0) firstFrame = engine::FrameCount();
    if (engine::FrameCount() < firstFrame + kStartUpFrames) return;
    done = true;
    if (Game::Instance && !Game::Instance->GameStarted && !Game::Instance->GameEnded)
        Game::Instance->GameStart();
}

}  // namespace fc
