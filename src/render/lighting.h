// The light of the board's lit things, written once for both of the renderer's paths: the lit vertex shader
// (which takes the GLSL text of `ShadeGlsl`) and the CPU bake of huge boards (which calls `Shade`).
//
// What it must do: one soft directional light over a sky/ground ambient, worked out per vertex from the
// vertex's world normal (exact for a flat face); chips (particles) are bright and barely shaded. The looks
// name what the fragments add to it (the rim of a box, the pips of a die, the light rim of a mover).
//
// Assumptions: normals are unit length; the GLSL text is for GLSL ES 3.00 vertex shaders (highp floats).
// The numbers live in one table (`kLighting`); the GLSL text is generated from it, so the two paths cannot
// drift apart, and a renderer test draws the same boxes both ways and compares the pixels.
#pragma once

#include <string>

namespace render {

// How a lit thing looks; each look is its own shader program, so fragments do only the work their look needs.
enum class Look : int {
    Box,     // a box with a thin dark rim along its edges (tiles, walls)
    Die,     // a die: a box with pips by face
    Smooth,  // a smooth shape, no rim (figures, flat slabs on huge boards)
    Chip,    // a particle chip: bright, little shading
    Mover,   // a mover's cube: a darker body with a light rim
    Plain,   // the inside of a box's top, within the rim: the lit colour alone (meshes.h, SplitBoxMesh)
    Count
};
inline constexpr int kLookCount = static_cast<int>(Look::Count);

struct LightingTable {
    float direction[3];           // towards the light, unit length
    float ground[3];              // ambient from below
    float sky[3];                 // ambient from above
    float ambientGain;            // the ambient's weight
    float sun[3];                 // the directional light's colour
    float chipBase, chipDiffuse;  // a chip's grey: base + diffuse * this
};

// Light from above, a little from the left and from the viewer's side.
extern const LightingTable kLighting;

// The lit colour factor for a unit world normal.
void Shade(const float normal[3], Look look, float out[3]);

// GLSL ES 3.00: `vec3 shade(vec3 n, float chip)` with the same numbers (chip 1 for chips, else 0).
std::string ShadeGlsl();

}  // namespace render
