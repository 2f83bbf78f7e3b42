// The implementations of the single-file stb libraries the players use (Debian libstb-dev headers):
// stb_truetype with stb_rect_pack for the glyph atlases, stb_image_write for screenshots. They are compiled
// here once; everything else includes the headers for their declarations only.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
