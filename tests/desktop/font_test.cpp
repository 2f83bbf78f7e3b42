// Text: UTF-8 decoding, atlases baked at the size in use and kept for reuse, and line layout (glyphs in
// order, inside the atlas, kerning applied).
#include "render/font.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(a.pixels.size(), static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height));
    std::size_t inked = 0;
    for (auto p : a.pixels) inked += p > 128;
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

}  // namespace
