// The CPU bake of a kind with many instances (a huge board): every instance's mesh expanded into one plain
// vertex buffer, already in world space and already lit (lighting.h, the same light as the lit vertex
// shader), drawn with one non-instanced call. Mesa's software rasteriser runs its whole vertex pipeline once
// per instance, which for 60,000 tiles costs far more than the vertices themselves.
//
// What it must do: per vertex the world position, the mesh's own position and normal (the fragments draw the
// rim and the pips from them), the instance's colour and the light on it in bytes (the light at half scale:
// it reaches above 1 where the sun is strong, and the fragments clamp only after the rim and the pips, as
// the instanced path does); 32-bit indices repeating the mesh's per instance.
// No GL here: the renderer uploads what this fills.
#pragma once

#include <cstdint>
#include <vector>

#include "render/lighting.h"
#include "render/meshes.h"
#include "render/scene_draw.h"

namespace render {

// A vertex of a baked draw: world position, the mesh's own position and normal (for the rim and the pips),
// the colour and the light (half of it, so that 255 stands for 2).
struct BakedVertex {
    float pos[3];
    float local[3];
    std::int8_t localNormal[4];
    std::uint8_t color[4];
    std::uint8_t halfShade[4];
};
static_assert(sizeof(BakedVertex) == 36);

// Kinds with more instances than this are baked.
inline constexpr std::size_t kBakeThreshold = 512;

// Writes mesh.vertices.size() vertices per instance to `out`, in instance order.
void BakeVertices(const MeshData& mesh, const Instance* instances, std::size_t count, Look look,
                  BakedVertex* out);
// Fills `out` with the mesh's indices for `count` consecutive instances.
void BakeIndices(const MeshData& mesh, std::size_t count, std::vector<std::uint32_t>& out);

}  // namespace render
