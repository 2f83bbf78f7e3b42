// The two-state switch button. Setting the state deactivates both looks and then activates the one that
// belongs to the state, so exactly one look is active afterwards whatever was active before; a look that is
// not authored (or was destroyed) is skipped.
#include "ui/toggle.h"

namespace fc {

void Toggle::Pressed(bool value) {
    pressed = value;
    if (pressedObject) pressedObject->SetActive(false);
    if (unpressedObject) unpressedObject->SetActive(false);
    const engine::Ref<engine::GameObject>& look = pressed ? pressedObject : unpressedObject;
    if (look) look->SetActive(true);
}

void Toggle::Press() {
    Pressed(!pressed);
}

}  // namespace fc
