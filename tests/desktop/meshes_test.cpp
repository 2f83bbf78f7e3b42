// The box with its faces cut into inside and rim: every face of the unit box is covered once, by its inside
// (within kPlainInside, where the rim leaves the colour as it is) and its frame, wound like the box's own
// face, with every edge shared by exactly two triangles (closed, no vertex on another triangle's edge); the
// insides' indices come first.
#include "render/meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace {

using render::MeshData;

// Twice the signed area of a triangle seen from outside along its first vertex's normal.
float Area2(const MeshData& m, std::size_t t) {
    const auto& a = m.vertices[m.indices[t]];
    const auto& b = m.vertices[m.indices[t + 1]];
    const auto& c = m.vertices[m.indices[t + 2]];
    float u[3], v[3];
    for (int k = 0; k < 3; ++k) u[k] = b.p[k] - a.p[k], v[k] = c.p[k] - a.p[k];
    const float cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return cross[0] * a.n[0] + cross[1] * a.n[1] + cross[2] * a.n[2];
}

TEST(MeshesTest, TheSplitBoxCoversEveryFaceOnceWoundLikeTheBoxWithTheInsidesFirst) {
    const MeshData box = render::BoxMesh();
    const render::SplitBox split = render::SplitBoxMesh();
    const MeshData& m = split.mesh;
    ASSERT_EQ(m.indices.size() % 3, 0u);
    ASSERT_GT(split.insideIndices, 0u);
    ASSERT_LT(split.insideIndices, m.indices.size());

    // Per face (by normal) the area covered, all of it counter-clockwise from outside.
    std::map<std::tuple<int, int, int>, float> whole, cut;
    auto key = [](const render::MeshVertex& v) {
        return std::make_tuple(static_cast<int>(std::lround(v.n[0])), static_cast<int>(std::lround(v.n[1])),
                               static_cast<int>(std::lround(v.n[2])));
    };
    for (std::size_t t = 0; t < box.indices.size(); t += 3)
        whole[key(box.vertices[box.indices[t]])] += Area2(box, t);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const float a = Area2(m, t);
        EXPECT_GT(a, 0) << "triangle " << t / 3 << " wound like its face";
        cut[key(m.vertices[m.indices[t]])] += a;
        // Every vertex of a triangle on its face's plane, with the face's normal.
        for (int k = 0; k < 3; ++k) {
            const auto& v = m.vertices[m.indices[t + static_cast<std::size_t>(k)]];
            for (int c = 0; c < 3; ++c)
                if (std::abs(v.n[c]) > 0.5f) {
                    EXPECT_FLOAT_EQ(v.p[c], 0.5f * v.n[c]);
                }
        }
        // The insides lie within the plain part of the face.
        if (t < split.insideIndices)
            for (int k = 0; k < 3; ++k) {
                const auto& v = m.vertices[m.indices[t + static_cast<std::size_t>(k)]];
                for (int c = 0; c < 3; ++c)
                    if (std::abs(v.n[c]) < 0.5f) {
                        EXPECT_LE(std::abs(v.p[c]), render::kPlainInside + 1e-6f);
                    }
            }
    }
    ASSERT_EQ(whole.size(), 6u);
    for (const auto& [face, area] : whole) EXPECT_NEAR(cut[face], area, 1e-5f);

    // Closed: every edge is used once in each direction (so no vertex sits on another triangle's edge).
    std::map<std::pair<std::uint16_t, std::uint16_t>, int> edges;
    for (std::size_t t = 0; t < m.indices.size(); t += 3)
        for (std::size_t k = 0; k < 3; ++k) ++edges[{m.indices[t + k], m.indices[t + (k + 1) % 3]}];
    // Vertices at the same place are one vertex for this count.
    std::map<std::tuple<float, float, float>, std::uint16_t> canonical;
    std::map<std::pair<std::uint16_t, std::uint16_t>, int> byPlace;
    auto at = [&](std::uint16_t i) {
        const auto& v = m.vertices[i];
        return canonical.emplace(std::make_tuple(v.p[0], v.p[1], v.p[2]), i).first->second;
    };
    for (const auto& [e, n] : edges) byPlace[{at(e.first), at(e.second)}] += n;
    for (const auto& [e, n] : byPlace) {
        EXPECT_EQ(n, 1) << "edge " << e.first << "-" << e.second;
        EXPECT_EQ(byPlace.count({e.second, e.first}), 1u) << "edge " << e.first << "-" << e.second;
    }
}

}  // namespace
