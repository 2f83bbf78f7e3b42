// The menu hub. A second live copy in one scene destroys itself. The match calls GameStart when it begins
// (every sliding panel hides) and GameEnd after a loss (the restart panel shows).
#include "ui/menu_control.h"

namespace fc {

void MenuControl::Awake() {
    if (Instance && Instance.Get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
}

void MenuControl::GameStart() {
    if (engine::TraceOn()) engine::Emit("menu", {{"action", "hide_panels"}});
}

void MenuControl::GameEnd() {
    if (engine::TraceOn()) engine::Emit("menu", {{"action", "show_restart"}});
}

}  // namespace fc
