// The CPU bake of many instances into lit world-space vertices; see bake.h.
#include "render/bake.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

void BakeVertices(const MeshData& mesh, const Instance* instances, std::size_t count, Look look,
                  BakedVertex* out) {
    BakedVertex* o = out;
    for (const Instance* it = instances; it != instances + count; ++it) {
        const Instance& in = *it;
        const auto& r = in.row;
        // Inverse transpose of rotation * scale: each column over its squared length.
        float inv[3];
        for (int c = 0; c < 3; ++c) {
            const float l2 = r[0][c] * r[0][c] + r[1][c] * r[1][c] + r[2][c] * r[2][c];
            inv[c] = l2 > 1e-12f ? 1.0f / l2 : 0.0f;
        }
        for (const MeshVertex& v : mesh.vertices) {
            for (int k = 0; k < 3; ++k) {
                o->pos[k] = r[k][0] * v.p[0] + r[k][1] * v.p[1] + r[k][2] * v.p[2] + r[k][3];
                o->local[k] = v.p[k];
                o->localNormal[k] = static_cast<std::int8_t>(std::lround(v.n[k] * 127));
            }
            o->localNormal[3] = 0;
            float n[3];
            for (int k = 0; k < 3; ++k)
                n[k] = r[k][0] * v.n[0] * inv[0] + r[k][1] * v.n[1] * inv[1] + r[k][2] * v.n[2] * inv[2];
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (len > 0)
                for (float& x : n) x /= len;
            float shade[3];
            Shade(n, look, shade);
            for (int k = 0; k < 3; ++k) {
                o->color[k] = ToByte(in.color[k]);
                o->halfShade[k] = ToByte(shade[k] * 0.5f);
            }
            o->color[3] = ToByte(in.color[3]);
            o->halfShade[3] = 0;
            ++o;
        }
    }
}

void BakeIndices(const MeshData& mesh, std::size_t count, std::vector<std::uint32_t>& out) {
    out.clear();
    out.reserve(count * mesh.indices.size());
    const auto stride = static_cast<std::uint32_t>(mesh.vertices.size());
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint16_t k : mesh.indices) out.push_back(i * stride + k);
}

}  // namespace render
