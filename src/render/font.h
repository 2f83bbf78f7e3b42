// Text for the interface: one TrueType font, glyph atlases baked at the exact pixel sizes in use, and the
// layout of a line of text into textured quads.
//
// What it must do: load a TrueType file (DejaVu Sans Bold by default); for a pixel size, bake the printable
// ASCII range and Latin-1 letters into a single-channel coverage atlas at that size (so text is sharp at
// any window size and pixel density) and keep the few most recent sizes; lay out a line of UTF-8 text
// (kerning applied, unknown characters drawn as '?') into quads in pixels with y up, and measure it.
//
// Assumptions: no GL here; the renderer uploads an atlas when its `version` changes. Sizes are rounded to
// whole pixels and limited to 4 .. 400.
//
// Algorithm: an atlas's glyphs are packed (their rectangles and records, all that layout needs) at once, and
// drawn into its pixels on a helper thread, by the same stb_truetype code that would draw them in place:
// the first frame lays out its text while its atlases are drawn, and only `Pixels()` (the renderer's upload)
// waits for them. Without threads (a browser build without them) the glyphs are drawn at once.
//
// Data structures: the font file's bytes and stb_truetype's font info; a small list of atlases (size,
// pixels, packed glyph records, the drawing under way), least recently used one evicted beyond kMaxAtlases.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace render {

struct GlyphQuad {
    float x0, y0, x1, y1;  // pixels, y up
    float u0, v0, u1, v1;  // atlas coordinates (v down the atlas)
};

struct FontAtlas {
    int pixelSize = 0;
    int width = 0, height = 0;
    std::uint64_t id = 0;  // unique per bake
    std::uint64_t lastUse = 0;
    // The coverage, width * height bytes, row 0 at the top; waits for the glyphs still being drawn.
    const std::vector<std::uint8_t>& Pixels() const;
    struct Impl;
    std::shared_ptr<Impl> impl;  // the pixels, the packed glyph records and the drawing
};

class Font {
  public:
    static constexpr std::size_t kMaxAtlases = 8;  // more sizes than this in one frame are not expected

    // Loads the file; on failure returns nullptr and says why in `error`.
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
    ~Font();

    // The atlas for a pixel size (baked on first use).
    const FontAtlas& Atlas(float pixelSize);
    // Lays out `text` starting at the baseline point (x, y); returns the advance width in pixels.
    float Layout(std::string_view text, float pixelSize, float x, float y, std::vector<GlyphQuad>* out);
    float Measure(std::string_view text, float pixelSize) { return Layout(text, pixelSize, 0, 0, nullptr); }
    // Ascent and descent (negative) of the font at a pixel size.
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;

  private:
    Font() = default;
    struct Info;
    std::unique_ptr<Info> info_;
    std::vector<std::unique_ptr<FontAtlas>> atlases_;
    std::uint64_t uses_ = 0, bakes_ = 0;
};

// The code points of a UTF-8 string (malformed bytes become U+FFFD).
std::vector<std::uint32_t> DecodeUtf8(std::string_view text);

}  // namespace render
