// SDL_OpenURL behind the engine's link opener; see links_sdl.h.
#include "platform/desktop/links_sdl.h"

#include <SDL2/SDL.h>

namespace desktop {

bool SdlLinkOpener::Open(const std::string& url, std::string& error) {
#if SDL_VERSION_ATLEAST(2, 0, 14)
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
#else
    (void)url;
    error = "this SDL is older than 2.0.14 and cannot open links";
    return false;
#endif
}

}  // namespace desktop
