// The board camera: every corner of the board's box lands inside the target part of the screen, the box
// fills that part on at least one axis, and +x and +z of the scene appear to the right and up the screen.
#include "render/camera_fit.h"

#include <gtest/gtest.h>

namespace {

using render::Bounds;
using render::Region;

struct Case {
    const char* name;
    Bounds box;
    float aspect;
    Region region;
};

TEST(CameraFitTest, EveryCornerIsInsideTheRegionAndOneAxisIsFilled) {
    const Case cases[] = {
        {"small square, landscape",
         {{-1.4f, -0.1f, -1.4f}, {6.4f, 1.1f, 6.4f}},
         16.0f / 9,
         {-0.94f, 0.94f, -0.92f, 0.7f}},
        {"small square, portrait",
         {{-1.4f, -0.1f, -1.4f}, {6.4f, 1.1f, 6.4f}},
         9.0f / 16,
         {-0.94f, 0.94f, -0.92f, 0.7f}},
        {"wide board, portrait", {{-1, 0, -1}, {40, 1, 8}}, 9.0f / 19.5f, {-1, 1, -1, 1}},
        {"deep board, landscape", {{0, 0, 0}, {5, 1, 60}}, 2.2f, {-0.9f, 0.9f, -0.9f, 0.5f}},
        {"250 x 250 board off the origin",
         {{100, -0.1f, -300}, {352, 1.1f, -48}},
         16.0f / 9,
         {-0.94f, 0.94f, -0.92f, 0.8f}},
        {"lopsided region", {{0, 0, 0}, {10, 1, 10}}, 1.0f, {-0.2f, 0.9f, -0.9f, 0.1f}},
    };
    for (const Case& c : cases) {
        const render::CameraView v = render::FitCamera(c.box, c.aspect, c.region);
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (int i = 0; i < 8; ++i) {
            const engine::Vec3 p{(i & 1) ? c.box.max.x : c.box.min.x, (i & 2) ? c.box.max.y : c.box.min.y,
                                 (i & 4) ? c.box.max.z : c.box.min.z};
            const auto clip = v.viewProjection.Apply(p);
            ASSERT_GT(clip[3], 0) << c.name << ": a corner is behind the camera";
            const auto ndc = render::ProjectToNdc(v, p);
            x0 = std::min(x0, ndc[0]), x1 = std::max(x1, ndc[0]), y0 = std::min(y0, ndc[1]),
            y1 = std::max(y1, ndc[1]);
        }
        constexpr float kTol = 2e-3f;
        EXPECT_GE(x0, c.region.left - kTol) << c.name;
        EXPECT_LE(x1, c.region.right + kTol) << c.name;
        EXPECT_GE(y0, c.region.bottom - kTol) << c.name;
        EXPECT_LE(y1, c.region.top + kTol) << c.name;
        // Filled: the projection spans the region on one axis, within a few percent.
        const float fillX = (x1 - x0) / (c.region.right - c.region.left);
        const float fillY = (y1 - y0) / (c.region.top - c.region.bottom);
        EXPECT_GT(std::max(fillX, fillY), 0.97f) << c.name;
        // Centred on the filled axis and on the other one.
        EXPECT_NEAR((x0 + x1) * 0.5f, (c.region.left + c.region.right) * 0.5f, 0.02f) << c.name;
        EXPECT_NEAR((y0 + y1) * 0.5f, (c.region.bottom + c.region.top) * 0.5f, 0.02f) << c.name;
    }
}

TEST(CameraFitTest, SceneAxesAppearRightAndUpAndNearerIsLower) {
    const Bounds box{{0, 0, 0}, {10, 1, 10}};
    const render::CameraView v = render::FitCamera(box, 16.0f / 9, {});
    const auto centre = render::ProjectToNdc(v, {5, 0, 5});
    const auto right = render::ProjectToNdc(v, {6, 0, 5});
    const auto far = render::ProjectToNdc(v, {5, 0, 6});
    EXPECT_GT(right[0], centre[0]) << "+x must be to the right (the scene is left-handed)";
    EXPECT_NEAR(right[1], centre[1], 1e-4f);
    EXPECT_GT(far[1], centre[1]) << "+z must be further up the screen";
    // Looking down at an angle: the far edge of the board looks narrower than the near one.
    const float nearWidth = render::ProjectToNdc(v, {10, 0, 0})[0] - render::ProjectToNdc(v, {0, 0, 0})[0];
    const float farWidth = render::ProjectToNdc(v, {10, 0, 10})[0] - render::ProjectToNdc(v, {0, 0, 10})[0];
    EXPECT_GT(nearWidth, farWidth);
    EXPECT_GT(v.eye.y, 1.0f);
    EXPECT_LT(v.eye.z, 0.0f) << "the camera stands in front of the board (towards -z)";
}

}  // namespace
