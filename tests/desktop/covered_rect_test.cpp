// The window rectangle a flat world rectangle surely covers: every pixel centre in it projects back onto
// the world rectangle, a pixel or more from its edges, for cameras fitted to boards of several shapes and
// windows of several aspects; it is most of the rectangle's projection; and a rectangle behind the camera
// or beyond the far plane, or seen from below, covers nothing.
#include "render/covered_rect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using render::Bounds;
using render::CoveredRect;
using render::FitCamera;
using render::PixelRect;
using render::Region;

// The distance in pixels from p to the inside of the projected quad's edges (negative outside).
float InsideBy(const render::CameraView& cam, int w, int h, const float rect[4], float y, float px,
               float py) {
    const render::Vec3 world[4] = {
        {rect[0], y, rect[1]}, {rect[2], y, rect[1]}, {rect[2], y, rect[3]}, {rect[0], y, rect[3]}};
    float x[4], yy[4];
    for (int i = 0; i < 4; ++i) {
        const auto n = render::ProjectToNdc(cam, world[i]);
        x[i] = (n[0] + 1) * 0.5f * static_cast<float>(w);
        yy[i] = (n[1] + 1) * 0.5f * static_cast<float>(h);
    }
    float area = 0;
    for (int i = 0; i < 4; ++i) area += x[i] * yy[(i + 1) % 4] - x[(i + 1) % 4] * yy[i];
    float worst = 1e9f;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const float ex = x[j] - x[i], ey = yy[j] - yy[i];
        const float d = (area > 0 ? 1 : -1) * (ex * (py - yy[i]) - ey * (px - x[i])) / std::hypot(ex, ey);
        worst = std::min(worst, d);
    }
    return worst;
}

TEST(CoveredRectTest, EveryPixelInsideLiesOnTheRectangleAndMostOfItIsTaken) {
    struct Case {
        const char* name;
        float rect[4];  // x0, z0, x1, z1
        int width, height;
    };
    const Case cases[] = {
        {"10 x 10, landscape", {-0.5f, -0.5f, 9.5f, 9.5f}, 1280, 720},
        {"6 x 6, portrait", {-0.5f, -0.5f, 5.5f, 5.5f}, 390, 844},
        {"wide board, small window", {-0.5f, -0.5f, 29.5f, 7.5f}, 320, 240},
        {"deep board", {-0.5f, -0.5f, 4.5f, 39.5f}, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float y = -0.02f;
        const Bounds box{{c.rect[0] - 0.85f, -0.1f, c.rect[1] - 0.85f},
                         {c.rect[2] + 0.85f, 1.1f, c.rect[3] + 0.85f}};
        const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
        const auto cam = FitCamera(box, aspect, Region{-0.94f, 0.94f, -0.92f, 0.7f});
        const PixelRect r =
            CoveredRect(cam.viewProjection, c.width, c.height, c.rect[0], c.rect[1], c.rect[2], c.rect[3], y);
        ASSERT_FALSE(r.Empty());
        EXPECT_GE(r.x0, 0);
        EXPECT_GE(r.y0, 0);
        EXPECT_LE(r.x1, c.width);
        EXPECT_LE(r.y1, c.height);
        // The pixel centres at the corners and along the edges of the rectangle (the extremes of a convex
        // region's distance to its edges).
        for (int i = r.x0; i < r.x1; ++i)
            for (int j : {r.y0, r.y1 - 1})
                EXPECT_GE(InsideBy(cam, c.width, c.height, c.rect, y, i + 0.5f, j + 0.5f), 1);
        for (int j = r.y0; j < r.y1; ++j)
            for (int i : {r.x0, r.x1 - 1})
                EXPECT_GE(InsideBy(cam, c.width, c.height, c.rect, y, i + 0.5f, j + 0.5f), 1);
        // The trapezoid's inner rectangle: its height all but the margins, its width the near edge's.
        int inside = 0, total = 0;
        for (int j = 0; j < c.height; j += 4)
            for (int i = 0; i < c.width; i += 4) {
                const float d = InsideBy(cam, c.width, c.height, c.rect, y, i + 0.5f, j + 0.5f);
                total += d > 0;
                inside += d > 0 && i >= r.x0 && i < r.x1 && j >= r.y0 && j < r.y1;
            }
        EXPECT_GT(inside, total / 2);
    }
}

TEST(CoveredRectTest, NothingIsCoveredBehindTheCameraBeyondTheFarPlaneFromBelowOrInADegenerateWindow) {
    const Bounds box{{-1, -0.1f, -1}, {10, 1.1f, 10}};
    const auto cam = FitCamera(box, 16.0f / 9, Region{});
    EXPECT_FALSE(CoveredRect(cam.viewProjection, 1280, 720, 0, 0, 9, 9, -0.02f).Empty());
    // Behind the eye: the camera looks towards +z and down.
    EXPECT_TRUE(CoveredRect(cam.viewProjection, 1280, 720, cam.eye.x - 1, cam.eye.z - 30, cam.eye.x + 1,
                            cam.eye.z - 20, 0)
                    .Empty());
    // Far beyond everything.
    EXPECT_TRUE(CoveredRect(cam.viewProjection, 1280, 720, 0, 1e6f, 9, 1e6f + 9, 0).Empty());
    EXPECT_TRUE(CoveredRect(cam.viewProjection, 0, 720, 0, 0, 9, 9, -0.02f).Empty());
    // Seen from below (a view mirrored in x turns the corners the other way round, as from underneath).
    render::Mat4f mirror;
    mirror.at(0, 0) = -1;
    EXPECT_TRUE(CoveredRect(cam.viewProjection * mirror, 1280, 720, -9, 0, 0, 9, -0.02f).Empty());
    // A rectangle a pixel wide on screen.
    EXPECT_TRUE(CoveredRect(cam.viewProjection, 1280, 720, 4.5f, 0, 4.501f, 9, -0.02f).Empty());
}

}  // namespace
