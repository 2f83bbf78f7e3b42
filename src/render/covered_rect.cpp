// The window rectangle a flat world rectangle surely covers; see covered_rect.h.
#include "render/covered_rect.h"

#include <algorithm>
#include <cmath>

namespace render {

PixelRect CoveredRect(const Mat4f& viewProjection, int width, int height, float x0, float z0, float x1,
                      float z1, float y) {
    if (width <= 0 || height <= 0) return {};
    // Corners in order around the rectangle; in pixels.
    const Vec3 world[4] = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        const auto c = viewProjection.Apply(world[i]);
        if (!(c[3] > 1e-6f)) return {};
        const float nx = c[0] / c[3], ny = c[1] / c[3], nz = c[2] / c[3];
        // Well inside the depth range, so the rectangle's depth is below the far plane's.
        if (!(nz > -1.0f && nz < 0.999f) || !std::isfinite(nx) || !std::isfinite(ny)) return {};
        px[i] = (nx + 1) * 0.5f * static_cast<float>(width);
        py[i] = (ny + 1) * 0.5f * static_cast<float>(height);
    }
    // The quad's orientation on screen.
    float area = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        area += px[i] * py[j] - px[j] * py[i];
    }
    // Seen from above the corners run counter-clockwise on screen (x to the right, z up the window); the
    // other way the camera sees the rectangle's underside, which a box's top does not draw.
    if (area < 1) return {};
    // Near edge (corners 0, 1) and far edge (corners 2, 3): the lower and the upper one on screen.
    const float nearLo = std::min(py[0], py[1]), nearHi = std::max(py[0], py[1]);
    const float farLo = std::min(py[2], py[3]), farHi = std::max(py[2], py[3]);
    float bottom = 0, top = 0;
    if (nearHi <= farLo) {
        bottom = nearHi, top = farLo;
    } else if (farHi <= nearLo) {
        bottom = farHi, top = nearLo;
    } else {
        return {};
    }
    const float left = std::max(std::min(px[0], px[1]), std::min(px[2], px[3]));
    const float right = std::min(std::max(px[0], px[1]), std::max(px[2], px[3]));
    PixelRect r;
    r.x0 = std::max(0, static_cast<int>(std::ceil(left + 1)));
    r.x1 = std::min(width, static_cast<int>(std::floor(right - 1)));
    r.y0 = std::max(0, static_cast<int>(std::ceil(bottom + 1)));
    r.y1 = std::min(height, static_cast<int>(std::floor(top - 1)));
    if (r.Empty()) return {};
    // Every corner of the candidate on the inner side of every edge, a pixel or more in.
    const float cx[4] = {static_cast<float>(r.x0), static_cast<float>(r.x1), static_cast<float>(r.x1),
                         static_cast<float>(r.x0)};
    const float cy[4] = {static_cast<float>(r.y0), static_cast<float>(r.y0), static_cast<float>(r.y1),
                         static_cast<float>(r.y1)};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const float ex = px[j] - px[i], ey = py[j] - py[i];
        const float len = std::sqrt(ex * ex + ey * ey);
        if (len < 1e-3f) return {};
        for (int k = 0; k < 4; ++k) {
            const float inside = (ex * (cy[k] - py[i]) - ey * (cx[k] - px[i])) / len;
            if (inside < 1.0f) return {};
        }
    }
    return r;
}

}  // namespace render
