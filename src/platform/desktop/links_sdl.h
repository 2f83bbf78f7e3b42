// The desktop player's web-link opener: SDL_OpenURL, which hands the address to the system's browser
// launcher directly (no shell). Installed for the player's thread while the object lives; the checks of
// what may be opened are engine::OpenWebLink's (links.h).
#pragma once

#include <string>

#include "platform/links.h"

namespace desktop {

class SdlLinkOpener : public engine::LinkOpener {
  public:
    SdlLinkOpener() { engine::SetLinkOpener(this); }
    ~SdlLinkOpener() override {
        if (engine::CurrentLinkOpener() == this) engine::SetLinkOpener(nullptr);
    }
    SdlLinkOpener(const SdlLinkOpener&) = delete;
    SdlLinkOpener& operator=(const SdlLinkOpener&) = delete;
    bool Open(const std::string& url, std::string& error) override;
};

}  // namespace desktop
