// The game's icon in software; see icon.h.
//
// The board is 4 x 4 tiles inside a grey rim, projected isometrically: a board point (u, v) at height h
// lands at x = 0.5 + (u - v) * kA, y = kY0 + (u + v) * kB - h * kC in the unit square (y down). Tiles are
// drawn back to front (by u + v), each as its top and its two visible sides, then the cube's shadow and
// the cube itself.
#include "icon/icon.h"

#include <algorithm>
#include <cmath>

namespace icon {

namespace {

struct Rgba {
    float r, g, b, a;
};

struct Point {
    float x, y;
};

// A flat shape: a convex polygon, or (with no points) a rounded square. Its colour runs from `top` at the
// shape's highest point to `bottom` at its lowest.
struct Shape {
    std::vector<Point> points;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, radius = 0;  // bounds; the rounded square's box
    Rgba top{}, bottom{};

    bool Contains(float x, float y) const {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        if (points.empty()) {
            const float cx = std::clamp(x, x0 + radius, x1 - radius);
            const float cy = std::clamp(y, y0 + radius, y1 - radius);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
        }
        bool negative = false, positive = false;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point& p = points[i];
            const Point& q = points[(i + 1) % points.size()];
            const float cross = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
            negative = negative || cross < 0;
            positive = positive || cross > 0;
        }
        return !(negative && positive);
    }

    Rgba ColourAt(float y) const {
        const float t = y1 > y0 ? std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f) : 0.0f;
        return {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
    }
};

Shape Polygon(std::vector<Point> points, Rgba top, Rgba bottom) {
    Shape s;
    s.x0 = s.x1 = points[0].x;
    s.y0 = s.y1 = points[0].y;
    for (const Point& p : points) {
        s.x0 = std::min(s.x0, p.x);
        s.x1 = std::max(s.x1, p.x);
        s.y0 = std::min(s.y0, p.y);
        s.y1 = std::max(s.y1, p.y);
    }
    s.points = std::move(points);
    s.top = top;
    s.bottom = bottom;
    return s;
}

Rgba Shade(Rgba c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// The palette: the game's white floor, blue and red ground, the light blue of the blue side's trail, grey
// walls, the pale sky behind the board.
constexpr Rgba kSkyTop{0.93f, 0.96f, 1.0f, 1}, kSkyBottom{0.74f, 0.83f, 0.95f, 1};
constexpr Rgba kRim{0.42f, 0.44f, 0.52f, 1}, kWell{0.22f, 0.23f, 0.29f, 1};
constexpr Rgba kWhite{0.97f, 0.98f, 1.0f, 1}, kBlue{0.17f, 0.45f, 0.98f, 1}, kRed{0.94f, 0.23f, 0.22f, 1};
constexpr Rgba kTrail{0.55f, 0.70f, 1.0f, 1}, kCube{0.30f, 0.55f, 1.0f, 1};
constexpr Rgba kShadow{0.05f, 0.07f, 0.15f, 0.35f};

// The tiles, row by row along v (front-left rows last), columns along u: W white, B blue ground, R red
// ground, T the blue trail the cube is painting.
constexpr const char* kTiles[4] = {"WWRR", "WWTR", "BWTW", "BBTW"};

constexpr int kN = 4;              // tiles a side
constexpr float kRimWidth = 0.3f;  // in tiles
constexpr float kA = 0.84f / (2 * (kN + 2 * kRimWidth));
constexpr float kS = kA / 0.8660254f;  // one tile's edge on the picture
constexpr float kB = 0.5f * kS, kC = kS;
constexpr float kY0 = 0.27f;

Point At(float u, float v, float h) {
    return {0.5f + (u - v) * kA, kY0 + (u + v) * kB - h * kC};
}

// A box standing on the board from (u0, v0) to (u1, v1), from height h0 to h1: its top and the two sides
// that face the viewer.
void AddBox(std::vector<Shape>& out, float u0, float v0, float u1, float v1, float h0, float h1, Rgba top,
            Rgba left, Rgba right) {
    out.push_back(
        Polygon({At(u0, v1, h1), At(u1, v1, h1), At(u1, v1, h0), At(u0, v1, h0)}, left, Shade(left, 0.85f)));
    out.push_back(Polygon({At(u1, v0, h1), At(u1, v1, h1), At(u1, v1, h0), At(u1, v0, h0)}, right,
                          Shade(right, 0.85f)));
    out.push_back(Polygon({At(u0, v0, h1), At(u1, v0, h1), At(u1, v1, h1), At(u0, v1, h1)}, top, top));
}

std::vector<Shape> Picture() {
    std::vector<Shape> shapes;
    Shape sky;
    sky.x0 = sky.y0 = 0.04f;
    sky.x1 = sky.y1 = 0.96f;
    sky.radius = 0.2f;
    sky.top = kSkyTop;
    sky.bottom = kSkyBottom;
    shapes.push_back(sky);

    // The board's base plate with its rim, and the dark well the tiles stand in.
    const float lo = -kRimWidth, hi = kN + kRimWidth, thick = 0.45f;
    AddBox(shapes, lo, lo, hi, hi, -thick, 0, kRim, Shade(kRim, 0.72f), Shade(kRim, 0.55f));
    shapes.push_back(Polygon({At(0, 0, 0), At(kN, 0, 0), At(kN, kN, 0), At(0, kN, 0)}, kWell, kWell));

    const float gap = 0.06f, tile = 0.16f;
    const float cubeU = 2, cubeV = 1;  // the cube's tile
    for (int diagonal = 0; diagonal <= 2 * (kN - 1); ++diagonal)
        for (int v = 0; v < kN; ++v) {
            const int u = diagonal - v;
            if (u < 0 || u >= kN) continue;
            const char kind = kTiles[v][u];
            const Rgba c = kind == 'B' ? kBlue : kind == 'R' ? kRed : kind == 'T' ? kTrail : kWhite;
            AddBox(shapes, static_cast<float>(u) + gap, static_cast<float>(v) + gap,
                   static_cast<float>(u) + 1 - gap, static_cast<float>(v) + 1 - gap, 0, tile, c,
                   Shade(c, 0.78f), Shade(c, 0.64f));
        }

    // The cube, a little larger than its tile so that it reads at the smallest sizes, with its shadow
    // falling towards the front.
    const float grow = 0.12f, height = 1.2f;
    const float u0 = cubeU - grow, v0 = cubeV - grow, u1 = cubeU + 1 + grow, v1 = cubeV + 1 + grow;
    shapes.push_back(Polygon({At(u0 + 0.35f, v0 + 0.35f, tile), At(u1 + 0.35f, v0 + 0.35f, tile),
                              At(u1 + 0.35f, v1 + 0.35f, tile), At(u0 + 0.35f, v1 + 0.35f, tile)},
                             kShadow, kShadow));
    AddBox(shapes, u0, v0, u1, v1, tile, tile + height, {0.62f, 0.76f, 1.0f, 1}, kCube, Shade(kCube, 0.7f));
    return shapes;
}

}  // namespace

std::vector<std::uint8_t> DrawIcon(int size) {
    if (size < kMinSize || size > kMaxSize) return {};
    const std::vector<Shape> shapes = Picture();
    // Small icons take more samples a pixel: each of their pixels carries more of the picture.
    const int grid = size <= 64 ? 8 : 4;
    const float inv = 1.0f / static_cast<float>(size);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    std::vector<const Shape*> near;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            // The shapes whose bounds touch this pixel.
            const float x0 = static_cast<float>(px) * inv, y0 = static_cast<float>(py) * inv;
            near.clear();
            for (const Shape& s : shapes)
                if (s.x1 >= x0 && s.x0 <= x0 + inv && s.y1 >= y0 && s.y0 <= y0 + inv) near.push_back(&s);
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < grid; ++sy)
                for (int sx = 0; sx < grid; ++sx) {
                    const float x = x0 + (static_cast<float>(sx) + 0.5f) * inv / static_cast<float>(grid);
                    const float y = y0 + (static_cast<float>(sy) + 0.5f) * inv / static_cast<float>(grid);
                    float cr = 0, cg = 0, cb = 0, ca = 0;  // premultiplied
                    for (const Shape* s : near) {
                        if (!s->Contains(x, y)) continue;
                        const Rgba c = s->ColourAt(y);
                        cr = c.r * c.a + cr * (1 - c.a);
                        cg = c.g * c.a + cg * (1 - c.a);
                        cb = c.b * c.a + cb * (1 - c.a);
                        ca = c.a + ca * (1 - c.a);
                    }
                    r += cr;
                    g += cg;
                    b += cb;
                    a += ca;
                }
            const float n = static_cast<float>(grid * grid);
            std::uint8_t* p = &out[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                                    static_cast<std::size_t>(px)) *
                                   4];
            auto byte = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            p[0] = byte(a > 0 ? r / a : 0);
            p[1] = byte(a > 0 ? g / a : 0);
            p[2] = byte(a > 0 ? b / a : 0);
            p[3] = byte(a / n);
        }
    return out;
}

}  // namespace icon
