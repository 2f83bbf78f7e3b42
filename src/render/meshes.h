// The shapes the renderer draws, built in code: the unit box (tiles, walls, cubes, dice, chips), the same
// box with its top cut into inside and rim, its top face alone (slabs on huge boards), a flat square (blob
// shadows) and a small round-headed figure.
//
// What it must do: positions and normals in the shape's own space, 16-bit indices, front faces wound
// counter-clockwise seen from outside (the view mirrors x, so they wind clockwise on screen).
// The figure is a surface of revolution about y from a profile of sphere arcs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

struct MeshVertex {
    float p[3];
    float n[3];
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// A unit box centred on the origin.
MeshData BoxMesh();

// The unit box with its top face cut in two: its inside (|x|, |z| <= kPlainInside), where the rim of the box
// look leaves the lit colour as it is, and the frame around it; the sides (a few pixels high on a slab,
// nearly all rim) stay whole. The inside's indices come first (`insideIndices` of them), then the frame's
// and the sides'. All are wound like the box's faces and share their edges vertex for vertex (no vertex
// lies on another triangle's edge).
inline constexpr float kPlainInside = 0.4395f;  // the rim begins at 0.44
struct SplitBox {
    MeshData mesh;
    std::size_t insideIndices = 0;
};
SplitBox SplitBoxMesh();
// The top face of the unit box alone: a slab a few pixels wide shows nothing else.
MeshData BoxTopMesh();
// A flat square in the x/z plane facing up, for the shadows.
MeshData QuadMesh();
// A small figure about 1.4 high standing on y = 0: a capsule body and a round head.
MeshData FigureMesh();

}  // namespace render
