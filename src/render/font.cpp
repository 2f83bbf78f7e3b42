// Text: TrueType loading, per-size atlases and line layout; see font.h.
#include "render/font.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>
#include <iterator>
#include <system_error>

namespace render {

namespace {

// The baked ranges: printable ASCII and the Latin-1 letters and signs.
constexpr int kRangeStart[2] = {32, 160};
constexpr int kRangeCount[2] = {95, 96};

}  // namespace

struct Font::Info {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo font{};
    int ascent = 0, descent = 0, lineGap = 0;
};

struct FontAtlas::Impl {
    std::vector<std::uint8_t> pixels;
    std::vector<stbtt_packedchar> chars[2];
    std::future<void> drawn;  // the glyphs drawn into `pixels`; its end is waited for before they go
    ~Impl() {
        if (drawn.valid()) drawn.wait();
    }
};

const std::vector<std::uint8_t>& FontAtlas::Pixels() const {
    if (impl->drawn.valid()) impl->drawn.wait();
    return impl->pixels;
}

namespace {

// One range of a bake: its glyphs' rectangles as packed, ready to be drawn.
struct PackedRange {
    stbtt_pack_range range{};
    std::vector<stbrp_rect> rects;
};

// The glyph records stb_truetype's stbtt_PackFontRangesRenderIntoRects writes for one range packed into
// `rects`, without drawing the glyphs (no oversampling, as the atlases are baked), and its result: false if
// a glyph was left out.
bool GlyphRecords(const stbtt_pack_context& pc, const stbtt_fontinfo& info, const PackedRange& packed) {
    const stbtt_pack_range& range = packed.range;
    const float scale = stbtt_ScaleForPixelHeight(&info, range.font_size);
    bool ok = true;
    int missingGlyph = -1;
    for (int j = 0; j < range.num_chars; ++j) {
        stbrp_rect r = packed.rects[static_cast<std::size_t>(j)];
        stbtt_packedchar& bc = range.chardata_for_range[j];
        if (r.was_packed && r.w != 0 && r.h != 0) {
            const int glyph = stbtt_FindGlyphIndex(&info, range.first_unicode_codepoint_in_range + j);
            const auto pad = static_cast<stbrp_coord>(pc.padding);
            r.x += pad;
            r.y += pad;
            r.w -= pad;
            r.h -= pad;
            int advance = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphHMetrics(&info, glyph, &advance, &lsb);
            stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &x0, &y0, &x1, &y1);
            bc.x0 = static_cast<decltype(bc.x0)>(r.x);
            bc.y0 = static_cast<decltype(bc.x0)>(r.y);
            bc.x1 = static_cast<decltype(bc.x0)>(r.x + r.w);
            bc.y1 = static_cast<decltype(bc.x0)>(r.y + r.h);
            bc.xadvance = scale * static_cast<float>(advance);
            bc.xoff = static_cast<float>(x0);
            bc.yoff = static_cast<float>(y0);
            bc.xoff2 = static_cast<float>(x0 + r.w);
            bc.yoff2 = static_cast<float>(y0 + r.h);
            if (glyph == 0) missingGlyph = j;
        } else if (pc.skip_missing) {
            ok = false;
        } else if (r.was_packed && r.w == 0 && r.h == 0 && missingGlyph >= 0) {
            bc = range.chardata_for_range[missingGlyph];
        } else {
            ok = false;
        }
    }
    return ok;
}

// Clears `pixels` to the atlas's size and draws the packed ranges' glyphs into them, with stb_truetype's own
// drawing (its glyph records go to a scratch copy: they are those GlyphRecords made).
void DrawGlyphs(stbtt_pack_context pc, const stbtt_fontinfo* info, std::vector<PackedRange> ranges,
                std::vector<std::uint8_t>* pixels) {
    pixels->assign(static_cast<std::size_t>(pc.width) * static_cast<std::size_t>(pc.height), 0);
    pc.pixels = pixels->data();
    for (PackedRange& p : ranges) {
        std::vector<stbtt_packedchar> scratch(static_cast<std::size_t>(p.range.num_chars));
        p.range.chardata_for_range = scratch.data();
        stbtt_PackFontRangesRenderIntoRects(&pc, info, &p.range, 1, p.rects.data());
    }
}

}  // namespace

std::vector<std::uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        const int n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
        std::uint32_t cp = c & (0x3Fu >> n);
        bool ok = n > 0;
        for (int k = 1; ok && k <= n; ++k) {
            const std::size_t j = i + static_cast<std::size_t>(k);
            ok = j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80;
            if (ok) cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(n) + 1;
    }
    return out;
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read the font file " + path;
        return nullptr;
    }
    auto info = std::make_unique<Info>();
    info->bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(info->bytes.data(), 0);
    if (info->bytes.size() < 12 || offset < 0 || !stbtt_InitFont(&info->font, info->bytes.data(), offset)) {
        error = path + " is not a TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&info->font, &info->ascent, &info->descent, &info->lineGap);
    std::unique_ptr<Font> font(new Font());
    font->info_ = std::move(info);
    return font;
}

Font::~Font() = default;

float Font::Ascent(float px) const {
    return static_cast<float>(info_->ascent) * stbtt_ScaleForPixelHeight(&info_->font, px);
}
float Font::Descent(float px) const {
    return static_cast<float>(info_->descent) * stbtt_ScaleForPixelHeight(&info_->font, px);
}

const FontAtlas& Font::Atlas(float pixelSize) {
    const int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 400);
    ++uses_;
    for (auto& a : atlases_)
        if (a->pixelSize == size) {
            a->lastUse = uses_;
            return *a;
        }
    auto atlas = std::make_unique<FontAtlas>();
    atlas->pixelSize = size;
    atlas->impl = std::make_shared<FontAtlas::Impl>();
    FontAtlas::Impl& impl = *atlas->impl;
    // Start from an estimate of the area and grow until everything fits. The ranges are packed one after
    // the other, as stbtt_PackFontRange packs them.
    const double area = (kRangeCount[0] + kRangeCount[1]) * (size + 2.0) * (size * 1.2 + 2.0) * 0.6;
    int side = 64;
    while (static_cast<double>(side) * side < area) side *= 2;
    stbtt_pack_context pc{};
    std::vector<PackedRange> packed;
    for (;; side *= 2) {
        const int w = side, h = side;
        // No pixels yet: packing needs none, and they are cleared where the glyphs are drawn.
        if (!stbtt_PackBegin(&pc, nullptr, w, h, 0, 1, nullptr)) continue;
        stbtt_PackSetOversampling(&pc, 1, 1);
        packed.clear();
        bool ok = true;
        for (int r = 0; r < 2 && ok; ++r) {
            impl.chars[r].assign(static_cast<std::size_t>(kRangeCount[r]), stbtt_packedchar{});
            PackedRange p;
            p.range.first_unicode_codepoint_in_range = kRangeStart[r];
            p.range.num_chars = kRangeCount[r];
            p.range.chardata_for_range = impl.chars[r].data();
            p.range.font_size = static_cast<float>(size);
            p.rects.resize(static_cast<std::size_t>(kRangeCount[r]));
            const int n = stbtt_PackFontRangesGatherRects(&pc, &info_->font, &p.range, 1, p.rects.data());
            stbtt_PackFontRangesPackRects(&pc, p.rects.data(), n);
            ok = GlyphRecords(pc, info_->font, p);
            packed.push_back(std::move(p));
        }
        stbtt_PackEnd(&pc);
        if (ok || side >= 8192) {
            atlas->width = w;
            atlas->height = h;
            break;
        }
    }
    // The drawing needs only the pixels, the font and the packed rectangles, all kept until it ends (the
    // atlas waits for it before it goes).
    auto draw = [pc, info = &info_->font, packed = std::move(packed), pixels = &impl.pixels]() mutable {
        DrawGlyphs(pc, info, std::move(packed), pixels);
    };
#ifdef __EMSCRIPTEN__
    draw();
#else
    try {
        impl.drawn = std::async(std::launch::async, std::move(draw));
    } catch (const std::system_error&) {
        draw();  // no thread to be had: drawn here
    }
#endif
    atlas->id = ++bakes_;
    atlas->lastUse = uses_;
    if (atlases_.size() >= kMaxAtlases) {
        auto oldest = std::min_element(atlases_.begin(), atlases_.end(),
                                       [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
        atlases_.erase(oldest);
    }
    atlases_.push_back(std::move(atlas));
    return *atlases_.back();
}

float Font::Layout(std::string_view text, float pixelSize, float x, float y, std::vector<GlyphQuad>* out) {
    const FontAtlas& atlas = Atlas(pixelSize);
    const float size = static_cast<float>(atlas.pixelSize);
    const float scale = stbtt_ScaleForPixelHeight(&info_->font, size);
    float penX = 0, penY = 0;  // stb's coordinates: y down from the baseline
    std::uint32_t previous = 0;
    for (std::uint32_t cp : DecodeUtf8(text)) {
        int range = -1, index = 0;
        for (int r = 0; r < 2; ++r)
            if (cp >= static_cast<std::uint32_t>(kRangeStart[r]) &&
                cp < static_cast<std::uint32_t>(kRangeStart[r] + kRangeCount[r])) {
                range = r;
                index = static_cast<int>(cp) - kRangeStart[r];
            }
        if (range < 0) {
            cp = '?';
            range = 0;
            index = '?' - kRangeStart[0];
        }
        if (previous)
            penX += scale * static_cast<float>(stbtt_GetCodepointKernAdvance(
                                &info_->font, static_cast<int>(previous), static_cast<int>(cp)));
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(atlas.impl->chars[range].data(), atlas.width, atlas.height, index, &penX, &penY,
                            &q, 1);
        if (out && cp != ' ') {
            // Whole pixels: the atlas is baked at this size, so glyphs map one to one onto the screen.
            const float ox = std::round(x), oy = std::round(y);
            out->push_back({ox + q.x0, oy - q.y1, ox + q.x1, oy - q.y0, q.s0, q.t0, q.s1, q.t1});
        }
        previous = cp;
    }
    return penX;
}

}  // namespace render
