// The renderer drawing into an offscreen framebuffer (Mesa's surfaceless EGL, no window): kinds baked on the
// CPU look the same as kinds drawn instanced, since both take their light from one definition; a camera that
// is off leaves only the dark clear colour; the draw calls are one per kind in use.
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "offscreen_gl.h"
#include "platform/components.h"
#include "render/scene_draw.h"

namespace {

using engine::Color;

constexpr int kW = 320, kH = 240;
constexpr float kDt = 1.0f / 60;

void AddMesh(engine::Engine& e, const char* mesh, engine::Vec3 at, Color c, engine::Vec3 euler = {0, 0, 0},
             engine::Vec3 scale = {1, 1, 1}) {
    engine::GameObject& o = e.CreateObject(mesh);
    o.transform().SetPosition(at);
    o.transform().SetLocalEulerAngles(euler);
    o.transform().SetLocalScale(scale);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = mesh;
    r.material = std::make_shared<const engine::Material>(engine::Material{mesh, c});
}

// A small board of slabs in several colours, walls, a cube, a figure, a turned die, a turned box and a
// spinning chip: every look.
render::DrawList SmallScene(engine::Engine& e) {
    e.CreateObject("Camera").AddComponent<engine::Camera>();
    const Color colours[3] = {{0.95f, 0.95f, 0.97f, 1}, {0.2f, 0.45f, 1, 1}, {1, 0.3f, 0.25f, 1}};
    for (int x = 0; x < 5; ++x)
        for (int z = 0; z < 5; ++z)
            AddMesh(e, "slab", {static_cast<float>(x), 0, static_cast<float>(z)}, colours[(x + 2 * z) % 3],
                    {0, 0, 0}, {0.92f, 0.16f, 0.92f});
    for (int x = -1; x <= 5; ++x) AddMesh(e, "wall", {static_cast<float>(x), 0, -1}, {0.4f, 0.42f, 0.5f, 1});
    AddMesh(e, "cube", {1, 0, 1}, {0.2f, 0.45f, 1, 1});
    AddMesh(e, "figure", {3, 0, 3}, {1, 0.6f, 0.1f, 1});
    AddMesh(e, "die", {4, 0.5f, 1}, {1, 1, 1, 1}, {20, 35, 0});
    AddMesh(e, "box", {2, 0.6f, 4}, {0.6f, 0.9f, 0.4f, 1}, {30, 45, 10}, {0.6f, 0.4f, 0.8f});
    e.Step(kDt);
    render::SceneDrawer drawer(nullptr);
    render::DrawList list;
    drawer.Build(e, kW, kH, {}, kDt, list);
    render::Instance chip{};
    const float m[3][3] = {{0.3f, 0.1f, 0}, {-0.1f, 0.3f, 0.05f}, {0, -0.05f, 0.3f}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) chip.row[r][c] = m[r][c];
    chip.row[0][3] = 2, chip.row[1][3] = 1.2f, chip.row[2][3] = 2;
    chip.color[0] = 1, chip.color[1] = 0.8f, chip.color[2] = 0.2f, chip.color[3] = 1;
    list.instances[static_cast<int>(render::Kind::Particle)].push_back(chip);
    return list;
}

struct Gl {
    testgl::OffscreenGl gl{kW, kH};
    std::unique_ptr<render::Renderer> renderer;
    Gl() {
        if (!gl.Ok()) return;
        std::string error;
        renderer = render::Renderer::Create(error);
        EXPECT_TRUE(renderer) << error;
    }
};

TEST(RendererTest, KindsBakedOnTheCpuLookTheSameAsKindsDrawnInstanced) {
    Gl g;
    ASSERT_TRUE(g.gl.Ok()) << g.gl.Error();
    ASSERT_TRUE(g.renderer);
    engine::Engine e;
    const render::DrawList list = SmallScene(e);
    ASSERT_TRUE(list.cameraOn);

    g.renderer->Draw(list);
    const int calls = g.renderer->DrawCalls();
    const std::vector<std::uint8_t> instanced = g.renderer->ReadPixels(kW, kH);
    g.renderer->SetBakeThreshold(0);
    g.renderer->Draw(list);
    EXPECT_EQ(g.renderer->DrawCalls(), calls) << "baked or not, one call per kind";
    const std::vector<std::uint8_t> baked = g.renderer->ReadPixels(kW, kH);
    ASSERT_EQ(instanced.size(), baked.size());

    // The baked colour and light are rounded to bytes per vertex; the rest is the same light, clamped after
    // the rim and the pips in both.
    int worst = 0, differing = 0;
    for (std::size_t i = 0; i < baked.size(); ++i) {
        const int d = std::abs(int(baked[i]) - int(instanced[i]));
        worst = std::max(worst, d);
        differing += d > 0;
    }
    EXPECT_LE(worst, 3) << differing << " channels differ";

    // And the picture is the scene, not the sky alone: the board's blue, red and light tiles show.
    int blue = 0, red = 0;
    for (std::size_t i = 0; i < instanced.size(); i += 4) {
        const int r = instanced[i], gr = instanced[i + 1], b = instanced[i + 2];
        blue += b > 150 && b > r + 70;
        red += r > 150 && r > b + 80 && r > gr + 80;
    }
    EXPECT_GT(blue, 500);
    EXPECT_GT(red, 500);
}

TEST(RendererTest, ACameraThatIsOffLeavesTheDarkClearColourAndNoWorldDraws) {
    Gl g;
    ASSERT_TRUE(g.gl.Ok()) << g.gl.Error();
    ASSERT_TRUE(g.renderer);
    render::DrawList list;
    list.width = kW, list.height = kH;
    g.renderer->Draw(list);
    EXPECT_EQ(g.renderer->DrawCalls(), 0);
    const std::vector<std::uint8_t> px = g.renderer->ReadPixels(kW, kH);
    for (std::size_t i = 0; i < px.size(); i += 4 * 97) {
        EXPECT_LT(px[i], 20);
        EXPECT_LT(px[i + 2], 20);
    }
}

}  // namespace
