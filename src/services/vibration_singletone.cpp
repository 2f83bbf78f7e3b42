// Haptics: one medium-impact pulse per call when the session's vibration switch is on. The newest copy in
// a scene takes over. Without a haptic device the pulse is a trace event only.
#include "services/vibration_singletone.h"

#include "services/main_singletone.h"

namespace fc {

void VibrationSingletone::Awake() { Instance = this; }

void VibrationSingletone::Vibrate() {
    if (!MainSingleTone::Instance || !MainSingleTone::Instance->Vibration()) return;
    if (engine::TraceOn()) engine::Emit("haptic", {{"impact", "medium"}});
}

}  // namespace fc
