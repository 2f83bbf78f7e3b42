// A window rectangle that a flat, opaque world rectangle is sure to cover once drawn: the sky, drawn before
// the world, can leave it out, since every pixel in it is overwritten by something nearer.
//
// What it must do: given the camera's view-projection, the window's size in pixels and a horizontal
// rectangle of the world (x0..x1 by z0..z1 at height y), give whole pixels [x0, x1) x [y0, y1) (origin
// bottom-left) whose centres all lie at least a pixel inside the rectangle's projection, or an
// empty rectangle when that cannot be shown (a corner behind the camera or beyond the depth range, the
// rectangle seen from below, a projection that is not a convex quad, nothing left after the margin).
//
// Algorithm: project the four corners to pixels. The camera has no roll or yaw, so the near and far edges
// come out horizontal and the projection is a trapezoid; the candidate is the rectangle between its lower
// and upper edge and between the inner of its two left and two right corners, shrunk by a pixel. Its four
// corners are then tested against the quad's edges (all a pixel or more on the inner side), so a camera that
// breaks the assumption gives a smaller or empty rectangle, never a wrong one.
#pragma once

#include "render/camera_fit.h"

namespace render {

struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

PixelRect CoveredRect(const Mat4f& viewProjection, int width, int height, float x0, float z0, float x1,
                      float z1, float y);

}  // namespace render
