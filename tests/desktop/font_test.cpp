// Text: UTF-8 decoding, atlases baked at the size in use and kept for reuse (their glyphs drawn on a helper
// thread, byte for byte as stb_truetype bakes them in one go), and line layout (glyphs in order, inside the
// atlas, kerning applied).
#include "render/font.h"

#include <gtest/gtest.h>
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::unique_ptr<render::Font> LoadFont() {
    std::string error;
    auto f = render::Font::Load(kFontPath, error);
    EXPECT_TRUE(f) << error << " (fonts-dejavu-core provides the font; ./test installs it)";
    return f;
}

TEST(FontTest, DecodesUtf8AndMarksBrokenBytes) {
    struct Case {
        const char* text;
        std::vector<std::uint32_t> cps;
    };
    const Case cases[] = {
        {"LEVEL 3", {'L', 'E', 'V', 'E', 'L', ' ', '3'}},
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x8E\xB2", {0x1F3B2}},
        {"a\xC3", {'a', 0xFFFD}},
        {"\x80z", {0xFFFD, 'z'}},
        {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},
    };
    for (const Case& c : cases) EXPECT_EQ(render::DecodeUtf8(c.text), c.cps) << c.text;
}

TEST(FontTest, AMissingOrBrokenFontIsReported) {
    std::string error;
    EXPECT_FALSE(render::Font::Load("/nonexistent/font.ttf", error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(render::Font::Load("/etc/hostname", error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
}

TEST(FontTest, AtlasesAreBakedPerPixelSizeAndReused) {
    auto font = LoadFont();
    ASSERT_TRUE(font);
    const render::FontAtlas& a = font->Atlas(40);
    const std::uint64_t id = a.id;
    EXPECT_EQ(a.pixelSize, 40);
    EXPECT_EQ(a.Pixels().size(), static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height));
    std::size_t inked = 0;
    for (auto p : a.Pixels()) inked += p > 128;
    EXPECT_GT(inked, 1000u) << "the glyphs are in the atlas";
    EXPECT_EQ(font->Atlas(40.3f).id, id) << "sizes round to whole pixels";
    EXPECT_NE(font->Atlas(80).id, id);
    for (int s = 10; s < 10 + static_cast<int>(render::Font::kMaxAtlases) + 2; ++s)
        font->Atlas(static_cast<float>(s));
    EXPECT_NE(font->Atlas(40).id, id) << "the least recently used size was let go and is baked again";
}

TEST(FontTest, LaysOutALineLeftToRightInsideTheAtlasWithKerning) {
    auto font = LoadFont();
    ASSERT_TRUE(font);
    std::vector<render::GlyphQuad> q;
    const float w = font->Layout("Player win", 48, 100, 200, &q);
    ASSERT_EQ(q.size(), 9u) << "a quad per letter, none for the space";
    for (std::size_t i = 1; i < q.size(); ++i) EXPECT_GT(q[i].x0, q[i - 1].x0);
    for (const auto& g : q) {
        EXPECT_GE(g.u0, 0.0f);
        EXPECT_LE(g.u1, 1.0f);
        EXPECT_GE(g.v0, 0.0f);
        EXPECT_LE(g.v1, 1.0f);
        EXPECT_GT(g.y1, 200.0f - 48) << "letters stand around the baseline";
        EXPECT_LT(g.y0, 200.0f + 48);
    }
    EXPECT_NEAR(q.front().x0, 100, 8);
    EXPECT_NEAR(w, font->Measure("Player win", 48), 1e-3f);
    EXPECT_NEAR(font->Measure("Player win", 96), 2 * w, 0.05f * w) << "twice the size, twice the width";
    EXPECT_LT(font->Measure("AV", 48), font->Measure("A", 48) + font->Measure("V", 48)) << "kerning";
    EXPECT_GT(font->Ascent(48), 0);
    EXPECT_LT(font->Descent(48), 0);
}

// The atlas of a size as stb_truetype bakes it in one go (stbtt_PackFontRange, range after range), with the
// line a layout of `text` at that size gives from its glyph records: the font's atlases must be these.
struct OneGoBake {
    int side = 0;
    std::vector<unsigned char> pixels;
    std::vector<render::GlyphQuad> quads;
    float advance = 0;
};
OneGoBake BakeInOneGo(const std::vector<unsigned char>& file, int size, const std::vector<int>& text) {
    const int start[2] = {32, 160}, count[2] = {95, 96};
    stbtt_fontinfo info;
    stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0));
    OneGoBake b;
    std::vector<stbtt_packedchar> chars[2];
    const double area = (count[0] + count[1]) * (size + 2.0) * (size * 1.2 + 2.0) * 0.6;
    for (b.side = 64; static_cast<double>(b.side) * b.side < area;) b.side *= 2;
    for (;; b.side *= 2) {
        b.pixels.assign(static_cast<std::size_t>(b.side) * static_cast<std::size_t>(b.side), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, b.pixels.data(), b.side, b.side, 0, 1, nullptr)) continue;
        stbtt_PackSetOversampling(&pc, 1, 1);
        bool ok = true;
        for (int r = 0; r < 2 && ok; ++r) {
            chars[r].assign(static_cast<std::size_t>(count[r]), stbtt_packedchar{});
            ok = stbtt_PackFontRange(&pc, file.data(), 0, static_cast<float>(size), start[r], count[r],
                                     chars[r].data()) != 0;
        }
        stbtt_PackEnd(&pc);
        if (ok || b.side >= 8192) break;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(size));
    float x = 0, y = 0;
    int previous = 0;
    for (int cp : text) {
        const int r = cp >= start[1] ? 1 : 0;
        if (previous) x += scale * static_cast<float>(stbtt_GetCodepointKernAdvance(&info, previous, cp));
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(chars[r].data(), b.side, b.side, cp - start[r], &x, &y, &q, 1);
        const float o = 0;  // the line starts at (0, 0)
        if (cp != ' ') b.quads.push_back({o + q.x0, o - q.y1, o + q.x1, o - q.y0, q.s0, q.t0, q.s1, q.t1});
        previous = cp;
    }
    b.advance = x;
    return b;
}

TEST(FontTest, AnAtlasDrawnOnAHelperThreadIsTheAtlasStbBakesInOneGo) {
    auto font = LoadFont();
    ASSERT_TRUE(font);
    std::ifstream f(kFontPath, std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(f),
                                          std::istreambuf_iterator<char>()};
    // Every baked character, as UTF-8 and as code points.
    std::string text;
    std::vector<int> codePoints;
    for (int cp = 32; cp < 127; ++cp) {
        text += static_cast<char>(cp);
        codePoints.push_back(cp);
    }
    for (int cp = 160; cp < 256; ++cp) {
        text += static_cast<char>(0xC0 | (cp >> 6));
        text += static_cast<char>(0x80 | (cp & 0x3F));
        codePoints.push_back(cp);
    }
    for (int size : {4, 9, 18, 23, 45, 110, 400}) {
        SCOPED_TRACE(size);
        const OneGoBake want = BakeInOneGo(file, size, codePoints);
        const render::FontAtlas& a = font->Atlas(static_cast<float>(size));
        EXPECT_EQ(a.width, want.side);
        EXPECT_EQ(a.height, want.side);
        EXPECT_TRUE(a.Pixels() == want.pixels) << "the same bytes";
        std::vector<render::GlyphQuad> quads;
        EXPECT_EQ(font->Layout(text, static_cast<float>(size), 0, 0, &quads), want.advance);
        ASSERT_EQ(quads.size(), want.quads.size());
        for (std::size_t i = 0; i < quads.size(); ++i)
            EXPECT_EQ(std::memcmp(&quads[i], &want.quads[i], sizeof quads[i]), 0) << "glyph " << i;
    }
    // Atlases let go while their glyphs may still be drawn, and a font destroyed with some under way.
    for (int round = 0; round < 3; ++round)
        for (int s = 20; s < 20 + 2 * static_cast<int>(render::Font::kMaxAtlases); ++s)
            font->Atlas(static_cast<float>(s));
    font.reset();
}

}  // namespace
