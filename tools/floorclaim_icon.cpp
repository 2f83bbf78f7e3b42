// floorclaim_icon: writes the game's icon (src/icon) as PNG files, for the desktop menus and the web app.
//     floorclaim_icon SIZE OUT.png [SIZE OUT.png ...]
// A host tool: the build runs it to make the installed icons; it needs nothing but the stb headers.
// Exit codes: 0 written, 1 a file could not be written, 2 bad usage.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "icon/icon.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

int Usage(const char* why) {
    std::fprintf(stderr,
                 "floorclaim_icon: %s\n"
                 "usage: floorclaim_icon SIZE OUT.png [SIZE OUT.png ...]\n"
                 "  writes the game's icon at SIZE x SIZE pixels (%d to %d) as a PNG with transparent "
                 "corners\n",
                 why, icon::kMinSize, icon::kMaxSize);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (argc - 1) % 2 != 0) return Usage("give sizes and file names in pairs");
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string text = argv[i];
        char* end = nullptr;
        const long size = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || end != text.c_str() + text.size() || size < icon::kMinSize ||
            size > icon::kMaxSize)
            return Usage(("'" + text + "' is not a size in pixels").c_str());
        const auto pixels = icon::DrawIcon(static_cast<int>(size));
        const int side = static_cast<int>(size);
        if (!stbi_write_png(argv[i + 1], side, side, 4, pixels.data(), side * 4)) {
            std::fprintf(stderr, "floorclaim_icon: cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
