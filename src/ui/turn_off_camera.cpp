// Camera switch-off. On creation the camera on the same scene object is switched off (a component that is
// not enabled is not rendered); the first-frame routine waits for the end of the frame, which comes after
// the frame's rendering, and switches it on for good. No camera on the object: nothing happens.
#include "ui/turn_off_camera.h"

namespace fc {

void TurnOffCamera::Awake() {
    cam = GetComponent<engine::Camera>();
    if (cam) cam->enabled = false;
}

void TurnOffCamera::Start() {
    StartRoutine(SwitchOnAtEndOfFrame());
}

engine::Routine TurnOffCamera::SwitchOnAtEndOfFrame() {
    co_await engine::EndOfFrame();
    if (cam) cam->enabled = true;
}

}  // namespace fc
