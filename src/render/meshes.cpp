// The renderer's procedural meshes; see meshes.h.
#include "render/meshes.h"

#include <cmath>

namespace render {

// A unit box centred on the origin; faces wind counter-clockwise seen from outside.
MeshData BoxMesh() {
    MeshData m;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = 1; sign >= -1; sign -= 2) {
            float n[3] = {0, 0, 0}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
            n[axis] = static_cast<float>(sign);
            // u x v = n: (e[i+1], e[i+2]) for +e[i], swapped for -e[i].
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            u[sign > 0 ? a : b] = 1;
            v[sign > 0 ? b : a] = 1;
            const auto base = static_cast<std::uint16_t>(m.vertices.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                MeshVertex vx{};
                for (int k = 0; k < 3; ++k) {
                    vx.p[k] = 0.5f * (n[k] + c[0] * u[k] + c[1] * v[k]);
                    vx.n[k] = n[k];
                }
                m.vertices.push_back(vx);
            }
            for (std::uint16_t i : {0, 1, 2, 0, 2, 3})
                m.indices.push_back(static_cast<std::uint16_t>(base + i));
        }
    }
    return m;
}

// The top face of the unit box (corners 0..3 counter-clockwise from outside, BoxMesh's order) as an inner
// quad and a frame of four trapezoids between the outer and the inner corners; the other faces as they are.
SplitBox SplitBoxMesh() {
    const MeshData box = BoxMesh();
    SplitBox out;
    MeshData& m = out.mesh;
    const float k = kPlainInside * 2;  // the inner corners, as a fraction of the outer ones
    std::vector<std::uint16_t> frames;
    for (std::size_t f = 0; f < box.vertices.size(); f += 4) {
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        const MeshVertex* o = &box.vertices[f];
        float n[3], c[3];
        for (int i = 0; i < 3; ++i) {
            n[i] = o[0].n[i];
            c[i] = 0.5f * n[i];  // the face's centre
        }
        for (int i = 0; i < 4; ++i) m.vertices.push_back(o[i]);
        for (int i = 0; i < 4; ++i) {
            MeshVertex v = o[i];
            for (int a = 0; a < 3; ++a) v.p[a] = c[a] + (o[i].p[a] - c[a]) * k;
            m.vertices.push_back(v);
        }
        if (o[0].n[1] < 0.5f) {
            // Only the top is cut: the sides are a few pixels high, nearly all rim.
            for (std::uint16_t i : {0, 1, 2, 0, 2, 3}) frames.push_back(static_cast<std::uint16_t>(base + i));
            continue;
        }
        // Outer corners base + 0..3, inner corners base + 4..7.
        for (std::uint16_t i : {4, 5, 6, 4, 6, 7}) m.indices.push_back(static_cast<std::uint16_t>(base + i));
        for (std::uint16_t side = 0; side < 4; ++side) {
            const auto o0 = static_cast<std::uint16_t>(base + side);
            const auto o1 = static_cast<std::uint16_t>(base + (side + 1) % 4);
            const auto i0 = static_cast<std::uint16_t>(o0 + 4), i1 = static_cast<std::uint16_t>(o1 + 4);
            for (std::uint16_t i : {o0, o1, i1, o0, i1, i0}) frames.push_back(i);
        }
    }
    out.insideIndices = m.indices.size();
    m.indices.insert(m.indices.end(), frames.begin(), frames.end());
    return out;
}

// The top face of the unit box alone: a slab a few pixels wide shows nothing else.
MeshData BoxTopMesh() {
    MeshData box = BoxMesh(), m;
    for (std::size_t i = 0; i < box.vertices.size(); i += 4)
        if (box.vertices[i].n[1] > 0.5f) {
            for (std::size_t k = 0; k < 4; ++k) m.vertices.push_back(box.vertices[i + k]);
            m.indices = {0, 1, 2, 0, 2, 3};
        }
    return m;
}

// A flat square in the x/z plane facing up, for the shadows.
MeshData QuadMesh() {
    MeshData m;
    const float c[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& k : c) m.vertices.push_back({{k[0], 0, k[1]}, {0, 1, 0}});
    m.indices = {0, 2, 1, 0, 3, 2};
    return m;
}

namespace {

// A surface of revolution about y from a profile of (radius, height, normal radius, normal height),
// bottom to top.
void Lathe(MeshData& m, const std::vector<std::array<float, 4>>& profile, int segments) {
    const auto base = static_cast<std::uint16_t>(m.vertices.size());
    const auto rings = static_cast<int>(profile.size());
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j <= segments; ++j) {
            const float t = 6.28318530718f * static_cast<float>(j) / static_cast<float>(segments);
            const float c = std::cos(t), s = std::sin(t);
            const auto& pr = profile[static_cast<std::size_t>(i)];
            m.vertices.push_back({{pr[0] * c, pr[1], pr[0] * s}, {pr[2] * c, pr[3], pr[2] * s}});
        }
    }
    const int stride = segments + 1;
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const auto a = static_cast<std::uint16_t>(base + i * stride + j);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + stride + 1);
            const auto d = static_cast<std::uint16_t>(a + stride);
            for (std::uint16_t k : {a, c, b, a, d, c}) m.indices.push_back(k);
        }
}

void SphereProfile(std::vector<std::array<float, 4>>& out, float radius, float centreY, float from, float to,
                   int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        const float r = std::cos(a), y = std::sin(a);
        out.push_back({radius * r, centreY + radius * y, r, y});
    }
}

}  // namespace

// A small figure about 1.4 high standing on y = 0: a capsule body and a round head.
MeshData FigureMesh() {
    MeshData m;
    constexpr float kHalfPi = 1.57079632679f;
    std::vector<std::array<float, 4>> body;
    SphereProfile(body, 0.32f, 0.34f, -kHalfPi, 0, 5);
    SphereProfile(body, 0.32f, 0.78f, 0, kHalfPi, 5);
    Lathe(m, body, 16);
    std::vector<std::array<float, 4>> head;
    SphereProfile(head, 0.25f, 1.22f, -kHalfPi, kHalfPi, 10);
    Lathe(m, head, 16);
    return m;
}

}  // namespace render
