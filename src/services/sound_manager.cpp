// Sound playback. The newest manager in a scene takes over. Playing reads the session's sound switch; with
// the switch off nothing happens at all. Until audio output exists a played sound is a trace event.
#include "services/sound_manager.h"

#include "services/main_singletone.h"

namespace fc {

const char* SoundNameText(SoundName s) {
    switch (s) {
        case SoundName::Fill: return "Fill";
        case SoundName::Stun: return "Stun";
        case SoundName::BonusMans: return "BonusMans";
        case SoundName::BonusFill: return "BonusFill";
        case SoundName::Win: return "Win";
        case SoundName::Lose: return "Lose";
    }
    return "?";
}

void SoundManager::Awake() { Instance = this; }

void SoundManager::PlaySound(SoundName sound, engine::GameObject& source, bool randomPitch, bool createObject) {
    if (!MainSingleTone::Instance || !MainSingleTone::Instance->Sfx()) return;
    if (engine::TraceOn())
        engine::Emit("sound", {{"name", SoundNameText(sound)},
                               {"source", source.name()},
                               {"random_pitch", randomPitch},
                               {"carrier", createObject}});
}

}  // namespace fc
